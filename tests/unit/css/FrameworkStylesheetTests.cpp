// A realistic framework stylesheet: layers, nested grouping blocks, skipped at-rules,
// duplicates across breakpoints, strings and comments holding braces, non-ASCII selectors.

#include "CSSTestSupport.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quarnet {
namespace {

// Reads the fixture in binary mode so that its line endings, and with them the offsets and line
// numbers checked below, stay as stored. A decoding failure is recorded without stopping the test,
// and an empty sheet is returned. A file that cannot be opened also gives an empty sheet, which
// the listing test reports as a wrong rule count.
std::u16string frameworkSheet() {
    std::ifstream file(QUARNET_FIXTURES "/css/framework.css", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::optional<std::u16string> text = decodeUtf8(bytes.str());
    EXPECT_TRUE(text.has_value());
    return text.value_or(u"");
}

// One expected rule: the selector exactly as written, with its line breaks and indentation, and
// the grouping blocks around it. For .card.is-glass the layer comes before the @supports block.
struct Listed {
    std::u16string selector;
    std::vector<std::u16string> context;
};

TEST(FrameworkStylesheet, ListsEveryRuleWithItsContext) {
    const std::u16string reset = u"@layer reset";
    const std::u16string base = u"@layer base";
    const std::u16string components = u"@layer components";
    const std::u16string small = u"@media (min-width: 576px)";
    const std::u16string medium = u"@media (min-width: 768px)";
    // Order matters, since rules are compared by position. A selector that occurs again keeps its
    // own entry: .u-hidden stands at index 20 with no context and at index 25 inside the 576px
    // block.
    const std::vector<Listed> expected = {
        {u":root", {}},
        {u"*,\n  *::before,\n  *::after", {reset}},
        {u"html", {reset}},
        {u"body", {reset}},
        {u"img, svg, video", {reset}},
        {u"h1, h2, h3", {base}},
        {u"a:not([class])", {base}},
        {u"code, kbd, samp", {base}},
        {u"blockquote::before", {base}},
        {u"q::after", {base}},
        {u".btn", {components}},
        {u".btn:hover,\n  .btn:focus-visible", {components}},
        {u".btn[data-loading=\"true\"]::after", {components}},
        {u".card", {components}},
        {u".card > .card-header", {components}},
        {u".card.is-glass", {components, u"@supports (backdrop-filter: blur(4px))"}},
        {u".nav", {components}},
        {u".ts-grid", {}},
        {u".ts-col-6", {}},
        {u".ts-col-12", {}},
        {u".u-hidden", {}},
        {u".u-text-center", {}},
        {u".u-mt-0", {}},
        {u".u-mt-1", {}},
        {u".ts-col-sm-6", {small}},
        {u".u-hidden", {small}},
        {u".ts-col-md-4", {medium}},
        {u".u-text-center", {medium}},
        {u".ts-grid--dense", {medium, u"@supports (display: grid)"}},
        {u".ts-col-lg-3", {u"@media (min-width: 992px) and (max-width: 1199.98px)"}},
        {u".card", {u"@container sidebar (min-width: 400px)"}},
        {u".u-hidden-print", {u"@media print"}},
        {u"a[href^=\"http\"]::after", {u"@media print"}},
        {u".btn[data-loading=\"true\"]::after", {u"@media (prefers-reduced-motion: reduce)"}},
        {u".u-visually-hidden", {u"@layer utilities"}},
        {u".u-truncate", {u"@layer utilities"}},
        {u".日本語-ラベル::before", {}},
        {u".emoji-😀", {}},
        {u".u-mt-1", {}},
    };
    const CSSDocument document(frameworkSheet());
    const std::vector<CSSRule> all = document.allRules();
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(all.size(), expected.size());
    std::size_t topLevel = 0;
    for (std::size_t index = 0; index < all.size(); ++index) {
        EXPECT_EQ(all[index].selector, expected[index].selector) << index;
        EXPECT_EQ(all[index].context, expected[index].context) << index;
        // Counts the entries without a context, 11 of the 39, so the check on rules() follows the
        // table when it changes.
        topLevel += expected[index].context.empty() ? 1 : 0;
    }
    const std::vector<CSSRule> rules = document.rules();
    EXPECT_EQ(rules.size(), topLevel);
    EXPECT_FALSE(document.braceError());
    EXPECT_EQ(CSSBraceEditing::issue(document.text), std::nullopt);

    // The indexes point into the expected table: 0 is :root, 20 the first .u-hidden, 28
    // .ts-grid--dense and 37 the emoji selector. Adding a rule or a line to the fixture shifts
    // them or the line numbers.
    EXPECT_EQ(document.selectorLine(all[0]), 9);
    EXPECT_EQ(document.selectorLine(all[1]), 26) << "the first line of a multi-line selector";
    EXPECT_EQ(document.selectorLine(all[20]), 135) << "after the comment that leads its segment";
    // The whole range takes in the blank line and comment before the rule, while the editing range
    // starts at the selector itself.
    EXPECT_TRUE(slice(document.text, all[20].whole).starts_with(u"\n\n/* Utilities"));
    EXPECT_TRUE(slice(document.text, document.editingRange(all[20])).starts_with(u".u-hidden {"));
    EXPECT_EQ(document.selectorLine(all[28]), 150);
    EXPECT_EQ(document.selectorLine(all[37]), 202);
}

TEST(FrameworkStylesheet, InspectorReadsAndRewritesADuplicateAtTheEnd) {
    const CSSInspector inspector(frameworkSheet());
    ASSERT_TRUE(inspector.isComplete());
    const std::vector<CSSRule> all = inspector.document().allRules();
    const CSSRule& last = all.back();
    // An empty range two units into the body acts as a caret. Position must decide here, because
    // .u-mt-1 also occurs at index 23.
    EXPECT_EQ(inspector.rule({last.body.location + 2, 0}), last);
    EXPECT_EQ(inspector.values(last).at(u"margin-top"), u".25rem !important");
    // The new value is given without a priority, yet the rewritten rule must keep the !important
    // that the old value carried.
    const std::optional<std::u16string> changed = inspector.changing(u"margin-top", u"1rem", last);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->ends_with(u".u-mt-1 { margin-top: 1rem !important; }\n"));
    // Text before the rule must come through unchanged, including the earlier rule with the same
    // selector.
    EXPECT_EQ(changed->substr(0, last.whole.location),
              inspector.text().substr(0, last.whole.location));
    EXPECT_FALSE(inspector.editable(all[16])) << ".nav holds a nested rule";
}

} // namespace
} // namespace quarnet
