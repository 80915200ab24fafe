#pragma once

#include <cstddef>
#include <string>

namespace quarnet::bench {

// A deterministic stylesheet of at least `bytes` UTF-8 bytes in the shape of a large
// framework: comments (some holding braces), strings and data URLs holding braces and
// semicolons, @media/@supports/@layer nesting, skipped at-rules, CSS nesting, selectors
// repeated across breakpoints, Japanese and emoji text. It ends with a plain rule.
[[nodiscard]] std::string generatedStylesheet(std::size_t bytes);

// A presentation theme as sites ship it: minified onto one line of at least `bytes` UTF-8
// bytes, most of them a base64 font embedded in an @font-face rule, then some hundred rules
// (".reveal h1" … ".reveal h3", @media and @supports blocks, custom properties). Its heading
// rule is ".reveal h3".
[[nodiscard]] std::string generatedMinifiedTheme(std::size_t bytes);

} // namespace quarnet::bench
