// A virtual copy swapped in through the controller takes its original's place in the cascade:
// with its text unchanged, nothing on the page looks different, before or after the compare
// switch brings the page's own stylesheets back.

#include "localization/CSSLocalization.hpp"
#include "tests/app/StylesheetTestSupport.hpp"

#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <string>
#include <utility>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// Elements whose look depends on layers, the layered import, source order and relative URLs.
const std::vector<std::pair<std::string, std::string>> watchedStyles{
    {".normal-layer", "color"},
    {".important-layer", "color"},
    {".imported", "color"},
    {".imported", "background-image"},
    {".imported-vs-theme", "color"},
    {".order", "color"},
    {".order", "font-weight"},
    {".image", "background-image"},
    {".inline-rule", "color"},
    {".font", "font-family"},
    {".remote", "color"},
    {"#pair", "margin-top"},
    {"#pair", "margin-bottom"},
    {"#pair", "padding-left"}};

class StylesheetCascadeTest : public testing::StylesheetFixture {
protected:
    std::vector<std::string> styles() {
        std::vector<std::string> values;
        for (const auto& [selector, property] : watchedStyles) {
            values.push_back(computedStyle(selector, property));
        }
        return values;
    }

    // Every face of the stylesheet's font loaded (from the address next to the stylesheet).
    bool sheetFontLoaded() {
        const auto answer =
            inPage("(() => { const faces = [...document.fonts].filter("
                   "f => f.family.replace(/[\"']/g, '') === 'Sheet Font');"
                   "return faces.length > 0 && faces.every(f => f.status === 'loaded'); })()");
        return answer && *answer == true;
    }

    // Imports, images and fonts of a fresh copy load asynchronously.
    ::testing::AssertionResult stylesBecome(const std::vector<std::string>& expected) {
        if (runUntil([&] { return styles() == expected && (!hasFont || sheetFontLoaded()); },
                     std::chrono::seconds(10))) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure();
        const auto actual = styles();
        for (std::size_t index = 0; index < expected.size(); ++index) {
            if (actual[index] != expected[index]) {
                failure << watchedStyles[index].first << " " << watchedStyles[index].second << ": "
                        << actual[index] << " instead of " << expected[index] << "\n";
            }
        }
        if (hasFont && !sheetFontLoaded()) {
            failure << "the stylesheet's font did not load\n";
        }
        return failure;
    }
};

TEST_F(StylesheetCascadeTest, UnchangedCopiesLeaveEveryComputedStyleAsItWasAlsoAfterCompareOff) {
    ASSERT_TRUE(openSite());
    ASSERT_TRUE(runUntil([&] { return !hasFont || sheetFontLoaded(); }));
    const std::vector<std::string> original = styles();
    // The fixture means what it says: these are the page's own cascade results.
    ASSERT_EQ(original[0], "rgb(0, 0, 255)") << "a normal declaration of the later layer wins";
    ASSERT_EQ(original[1], "rgb(255, 0, 0)") << "an !important one of the earlier layer wins";
    ASSERT_EQ(original[2], "rgb(0, 128, 0)");
    ASSERT_EQ(original[3], "url(\"" + server->url("/site/img/dot.svg") + "\")");
    ASSERT_EQ(original[4], "rgb(0, 0, 255)") << "the import sits in layer base";
    ASSERT_EQ(original[5], "rgb(0, 128, 0)") << "the later stylesheet wins";
    ASSERT_EQ(original[7], "url(\"" + server->url("/site/img/dot.svg") + "\")");
    ASSERT_EQ(original[10], "rgb(0, 0, 128)") << "the other origin's sheet applies";

    const auto theme = source("/site/theme/style.css");
    const auto inlineBlock = inlineSource();
    const auto child = source("/site/child/style.css");
    ASSERT_TRUE(theme && inlineBlock && child);

    int opened = 0;
    for (const auto& record : {*theme, *inlineBlock, *child}) {
        SCOPED_TRACE(record.name.value_or("?"));
        ASSERT_TRUE(openCopy(copyOf(record)));
        ++opened;
        ASSERT_EQ(swappedCopies(), opened) << "the copy replaces the page's own stylesheet";
        EXPECT_TRUE(stylesBecome(original));
    }
    // The theme copy is the page's own text, byte for byte.
    ASSERT_TRUE(openCopy(copyOf(*theme)));
    EXPECT_EQ(editorText(), siteFile("theme/style.css"));
    EXPECT_TRUE(stylesBecome(original));

    controller().previewViews.compare->set_active(false);
    roundTrip();
    EXPECT_TRUE(stylesBecome(original));
    const auto disabled = inBridge("[...document.styleSheets].filter(s => s.disabled).length");
    ASSERT_TRUE(disabled);
    EXPECT_EQ(*disabled, 3) << "the copies are off, the originals on";

    controller().previewViews.compare->set_active(true);
    roundTrip();
    EXPECT_TRUE(stylesBecome(original));
}

TEST_F(StylesheetCascadeTest, AnEditedCopyRestylesThePageAndCompareOffShowsThePageAgain) {
    ASSERT_TRUE(openSite());
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);
    ASSERT_TRUE(openCopy(copyOf(*theme)));
    const std::string before = computedStyle(".imported-vs-theme", "color");

    // Inside layer theme the rule still loses nothing to the imported base layer.
    std::string text = editorText();
    const std::string rule = ".imported-vs-theme { color: rgb(0, 0, 255); }";
    const auto at = text.find(rule);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, rule.size(), ".imported-vs-theme { color: rgb(0, 100, 0); }");
    controller().replaceCode(text, Undo::record);
    EXPECT_TRUE(
        runUntil([&] { return computedStyle(".imported-vs-theme", "color") == "rgb(0, 100, 0)"; }));
    EXPECT_EQ(controller().tabState().virtualCache.at(theme->key.value()), text);

    controller().previewViews.compare->set_active(false);
    EXPECT_TRUE(runUntil([&] { return computedStyle(".imported-vs-theme", "color") == before; }))
        << computedStyle(".imported-vs-theme", "color") << " instead of " << before;
    controller().previewViews.compare->set_active(true);
    EXPECT_TRUE(
        runUntil([&] { return computedStyle(".imported-vs-theme", "color") == "rgb(0, 100, 0)"; }));
}

TEST_F(StylesheetCascadeTest, APolicyAgainstInlineStylesKeepsThePageStylesheetAndSaysSo) {
    server->setHeader(sitePage, "Content-Security-Policy", "style-src 'self'");
    // The policy also blocks the inline block and the other origin's sheet.
    ASSERT_TRUE(openSite(3));
    const std::string before = computedStyle(".order", "color");
    const auto child = source("/site/child/style.css");
    ASSERT_TRUE(child);

    ASSERT_TRUE(openCopy(copyOf(*child)));
    EXPECT_TRUE(
        waitForStatus(L("サイトの制限で仮想 CSS を反映できません。元の CSS を維持します。")));
    EXPECT_EQ(swappedCopies(), 0);
    EXPECT_EQ(computedStyle(".order", "color"), before);
    // The copy itself is open for editing all the same.
    EXPECT_EQ(editorText(), siteFile("child/style.css"));
}

TEST_F(StylesheetCascadeTest,
       UnderAPolicyAgainstInlineStylesTheAddedCSSAppliesAndSaysItsImportsDoNot) {
    server->setHeader(sitePage, "Content-Security-Policy", "style-src 'self'");
    ASSERT_TRUE(openSite(3));

    controller().replaceCode("@import url('/site/child/style.css');\n"
                             ".order { color: rgb(1, 2, 3); }",
                             Undo::record);
    controller().applyCSS();
    EXPECT_TRUE(
        waitForStatus(L("このページの CSP により、追加 CSS の @import は反映されません。")));
    EXPECT_EQ(computedStyle(".order", "color"), "rgb(1, 2, 3)");

    // Without an @import there is nothing to say.
    controller().replaceCode(".order { color: rgb(4, 5, 6); }", Undo::record);
    controller().applyCSS();
    ASSERT_TRUE(runUntil([&] { return computedStyle(".order", "color") == "rgb(4, 5, 6)"; }));
    roundTrip();
    roundTrip();
    EXPECT_EQ(status(), L("ローカル反映中 • 元サイトには保存しません"));
}

} // namespace
} // namespace quarnet
