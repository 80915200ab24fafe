#pragma once

#include <ostream>
#include <string_view>

namespace quarnet::tool {

// One JSON object a line for every rule of allRules, in document order.
void printRules(std::u16string_view text, std::ostream& out);

// The same for every nested rule (CSSDocument::nestedRules): its resolved selector, its
// nesting chain as context.
void printNestedRules(std::u16string_view text, std::ostream& out);

// The brace warning as the editor words it; false when the braces are sound.
[[nodiscard]] bool printBraceProblem(std::u16string_view text, std::ostream& out);

// The text as the editor's 整形 command formats it.
void printFormatted(std::u16string_view text, std::ostream& out);

} // namespace quarnet::tool
