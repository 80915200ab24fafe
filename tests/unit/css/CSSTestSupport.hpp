/*
 * Gives GoogleTest readable output for ranges and rules, and cuts out the text a range covers. The
 * printers share their types' namespace because GoogleTest finds PrintTo by argument-dependent
 * lookup.
 */
#pragma once

#include "css/CSSRule.hpp"
#include "css/TextRange.hpp"
#include "css/Utf16.hpp"

#include <ostream>
#include <string>
#include <string_view>

namespace quarnet {

inline void PrintTo(const TextRange& range, std::ostream* out) {
    *out << "{" << range.location << ", " << range.length << "}";
}

inline void PrintTo(const CSSRule& rule, std::ostream* out) {
    *out << "CSSRule{\"" << toUtf8(rule.selector) << "\", body ";
    PrintTo(rule.body, out);
    *out << ", whole ";
    PrintTo(rule.whole, out);
    *out << ", context [";
    for (const std::u16string& entry : rule.context) {
        *out << "\"" << toUtf8(entry) << "\" ";
    }
    *out << "]}";
}

// The part of the text a range covers (empty when it does not fit the text).
inline std::u16string_view slice(std::u16string_view text, TextRange range) {
    // Checked before substr, which throws on a start past the end and would take a negative number
    // as a huge unsigned one.
    if (range.location < 0 || range.length < 0 ||
        range.end() > static_cast<std::int64_t>(text.size())) {
        return {};
    }
    return text.substr(range.location, range.length);
}

} // namespace quarnet
