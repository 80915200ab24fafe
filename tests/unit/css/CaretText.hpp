#pragma once

#include "css/TextRange.hpp"

#include <string>
#include <string_view>

namespace quarnet {

// A text with its caret or selection marked in it, for readable tables: "‸" is the caret,
// "⟨" and "⟩" the ends of a selection. The markers are removed from the text.
struct CaretText {
    std::u16string text;
    TextRange selection;
};

inline CaretText caretText(std::u16string_view marked) {
    CaretText result;
    std::int64_t start = -1;
    for (const char16_t unit : marked) {
        const auto here = static_cast<std::int64_t>(result.text.size());
        if (unit == u'‸') {
            result.selection = {here, 0};
        } else if (unit == u'⟨') {
            start = here;
        } else if (unit == u'⟩') {
            result.selection = {start, here - start};
        } else {
            result.text.push_back(unit);
        }
    }
    return result;
}

} // namespace quarnet
