#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quarnet {

// Fills the placeholders of a message text. With no arguments the text comes back verbatim,
// so a "%" in a text that takes none needs no escaping. Otherwise "%@" takes the next argument
// in order, "%N$@" takes argument N (counted from 1) so that a translation may reorder them,
// "%%" is a single "%", and anything else stays as written. A placeholder without an argument
// becomes empty text.
[[nodiscard]] std::string formatMessage(std::string_view text,
                                        std::span<const std::string> arguments);

} // namespace quarnet
