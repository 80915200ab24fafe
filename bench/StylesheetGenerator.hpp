#pragma once

#include <cstddef>
#include <string>

namespace quarnet::bench {

// A deterministic stylesheet of at least `bytes` UTF-8 bytes in the shape of a large
// framework: comments (some holding braces), strings and data URLs holding braces and
// semicolons, @media/@supports/@layer nesting, skipped at-rules, CSS nesting, selectors
// repeated across breakpoints, Japanese and emoji text. It ends with a plain rule.
[[nodiscard]] std::string generatedStylesheet(std::size_t bytes);

} // namespace quarnet::bench
