#pragma once

#include <functional>
#include <span>
#include <string>

namespace quarnet {

// The language of the program's texts: the first of the user's preferred locale names
// ("en_GB.UTF-8", "en-GB", "zh_Hans", ...) whose language part is Japanese, the source
// language, or has a catalogue. Only the language part is ever consulted, so "en-GB" uses the
// "en" catalogue and "zh_Hans" only the "zh" one. "ja" when none fits.
[[nodiscard]] std::string
chooseLanguage(std::span<const std::string> preferredNames,
               const std::function<bool(const std::string& language)>& hasCatalogue);

} // namespace quarnet
