#pragma once

#include "css/CSSDocument.hpp"
#include "css/CSSRuleTable.hpp"
#include "css/TextRange.hpp"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// The declarations the page is asked to judge: those of the top-level rules, as the text
// spells them (rules inside at-rules may hold syntax of their own and are not judged, nor are
// bodies that hold nested rules).
struct DeclarationsToJudge {
    // A JSON list of [property, value] pairs, empty when there is no declaration.
    std::string pairs;
    // Where each pair is written, in the same order: from its name to the end of its value,
    // without the white space and comments before it and the ";" after it.
    std::vector<TextRange> spans;
};

[[nodiscard]] DeclarationsToJudge declarationsToJudge(const CSSDocument& document);
// The same, with the text's rules (CSSDocument::allRules) as a table.
[[nodiscard]] DeclarationsToJudge declarationsToJudge(const CSSRuleTable& rules,
                                                      std::u16string_view text);

// A declaration the page does not support.
struct UnsupportedDeclaration {
    TextRange span;
    // The engine knows the property, so it is the value that it rejects.
    bool knownProperty = false;
    bool operator==(const UnsupportedDeclaration&) const = default;
};

// The rejected declarations of an answer of unsupportedDeclarationsScript: a list of
// [index, known property] entries; entries of the wrong shape, or whose span no longer fits
// the text, are left out.
[[nodiscard]] std::vector<UnsupportedDeclaration>
unsupportedDeclarations(const nlohmann::json& answer, const DeclarationsToJudge& judged,
                        std::u16string_view text);

} // namespace quarnet
