// The override CSS: applied after every page stylesheet, updated in place, removed while the
// changes are off, and answered honestly on a page whose policy blocks inline styles.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Builds the call to the bridge's apply as script text and returns the bridge's answer, which the
// tests compare with json(true). The CSS goes through BridgePage::quoted because it ends up inside
// that script, and the flag is written as a bare true or false. Passing false with the same text
// is how the tests switch the changes off.
std::optional<json> applyCall(BridgePage& page, const std::string& css, bool enabled) {
    return page.call("window.__quarnet.apply(" + BridgePage::quoted(css) + ", " +
                     (enabled ? "true" : "false") + ")");
}

// Takes one page through the life of the override: first apply, replacement, overtaking a later
// sheet, off and on again, and unbalanced text. The steps build on one another: the sheet added
// halfway stays in the document and decides the colour seen once the override is off.
TEST(BridgeApplyTest, OverrideWinsOverEveryPageSheetAndIsUpdatedInPlace) {
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/pages/apply.html")));
    // The page's own background is recorded first, because this same value has to return when the
    // second override no longer names background-color.
    ASSERT_EQ(page.computedStyle("#box", "background-color"), "rgb(2, 2, 2)");

    const std::string css = "#box { color: rgb(200, 0, 0); background-color: rgb(0, 200, 0); }";
    EXPECT_EQ(applyCall(page, css, true), json(true));
    EXPECT_EQ(page.computedStyle("#box", "color"), "rgb(200, 0, 0)");
    EXPECT_EQ(page.computedStyle("#box", "background-color"), "rgb(0, 200, 0)")
        << "a stylesheet linked in the body still comes before the override";

    // The new text replaces the old one instead of joining it. The colour moves to the new value,
    // the background falls back to the page's rgb(2, 2, 2), and there is still a single style
    // element.
    EXPECT_EQ(applyCall(page, "#box { color: rgb(0, 0, 200); }", true), json(true));
    EXPECT_EQ(page.computedStyle("#box", "color"), "rgb(0, 0, 200)");
    EXPECT_EQ(page.computedStyle("#box", "background-color"), "rgb(2, 2, 2)");
    EXPECT_EQ(page.callInPage("document.querySelectorAll('style[data-quarnet-ui]').length"),
              json(1));

    // A stylesheet the page adds later is overtaken again on the next apply.
    page.callInPage("const late = document.createElement('style'); late.textContent = "
                    "'#box { color: rgb(9, 9, 9) }'; document.body.append(late); 0");
    // Both rules use the selector #box, so specificity does not separate them. The value 201
    // differs from the earlier 200, so a leftover of the previous text could not satisfy the
    // check.
    EXPECT_EQ(applyCall(page, "#box { color: rgb(0, 0, 201); }", true), json(true));
    EXPECT_EQ(page.computedStyle("#box", "color"), "rgb(0, 0, 201)");

    EXPECT_EQ(applyCall(page, "#box { color: rgb(0, 0, 201); }", false), json(true));
    // With the override off, the colour is that of the sheet added above. The next check counts
    // elements of every tag carrying the attribute, so switching off has to remove the element and
    // not merely empty it.
    EXPECT_EQ(page.computedStyle("#box", "color"), "rgb(9, 9, 9)");
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(0));
    EXPECT_EQ(applyCall(page, "#box { color: rgb(0, 0, 201); }", true), json(true));
    EXPECT_EQ(page.computedStyle("#box", "color"), "rgb(0, 0, 201)");

    // Unbalanced text still applies what it can.
    EXPECT_EQ(applyCall(page, "#box { color: rgb(7, 7, 7); } #box { background-color: ", true),
              json(true));
    // The text ends inside a second rule whose declaration has no value. CSS parsing closes open
    // blocks at the end of the input and drops the invalid declaration, so the complete first rule
    // remains.
    EXPECT_EQ(page.computedStyle("#box", "color"), "rgb(7, 7, 7)");
}

// Scripts that add styles and lazily linked stylesheets come after an apply; the override stays
// above them without another apply, and what it leaves alone is theirs.
TEST(BridgeApplyTest, StylesheetsThePageAddsLaterStayBeneathTheOverride) {
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/pages/late.html")));
    ASSERT_TRUE(page.select("#box"));
    // The outline is the marker for the pinned hover state: it is checked again after each added
    // sheet, so a move of the override that lost the pinned state would show up there.
    const std::string css = "#box { color: rgb(200, 0, 0); }\n"
                            "#box:hover { outline-style: solid; }";
    ASSERT_EQ(applyCall(page, css, true), json(true));
    // A pinned state rewrites the override's own rules, which a move replaces.
    page.call("window.__quarnet.setVariant('hover', false)");
    ASSERT_EQ(page.computedStyle("#box", "outline-style"), "solid");

    // The page adds a sheet; once it applies (its own property shows), the override still wins.
    const auto addedSheetStaysBeneath = [&](const std::string& addition,
                                            const std::string& sheetApplies) {
        // The trailing 0 makes the script end in a plain number, whatever the addition itself
        // evaluates to.
        page.callInPage(addition + "; 0");
        // Both conditions are tested in one evaluation. The sheet's own property shows that it has
        // taken effect, and only then does the colour say anything about the order; a linked sheet
        // would otherwise pass before it had loaded.
        EXPECT_TRUE(page.waitForPage("(style => " + sheetApplies +
                                     " && style.color === 'rgb(200, 0, 0)')"
                                     "(getComputedStyle(document.getElementById('box')))"))
            << page.computedStyle("#box", "color");
        EXPECT_EQ(page.computedStyle("#box", "outline-style"), "solid");
    };

    // Taken before the sheet is added, so that a report posted during the addition still counts as
    // a new one.
    const std::size_t before = page.messages().size();
    addedSheetStaysBeneath("const late = document.createElement('style'); late.textContent = "
                           "'#box { color: rgb(9, 9, 9); border-top-style: dotted }'; "
                           "document.head.append(late)",
                           "style.borderTopStyle === 'dotted'");
    // The selection is described again with the new sheet among its sources.
    EXPECT_TRUE(page.waitForReport(
        [](const json& report) { return report.value("sources", json::array()).size() == 2; },
        before));

    addedSheetStaysBeneath("const holder = document.createElement('div'); holder.innerHTML = "
                           "'<link rel=\"stylesheet\" href=\"late.css\">'; "
                           "document.body.append(holder)",
                           "style.textDecorationLine === 'underline'");
    // The link was appended to the body, so the bridge's own element has to have moved behind it
    // to be the owner of the last sheet in the document.
    EXPECT_EQ(page.callInPage("document.styleSheets[document.styleSheets.length - 1]"
                              ".ownerNode.hasAttribute('data-quarnet-ui')"),
              json(true));

    // With the changes off the page's latest word holds.
    EXPECT_EQ(applyCall(page, css, false), json(true));
    EXPECT_EQ(page.computedStyle("#box", "color"), "rgb(8, 8, 8)");
}

// The policy admits stylesheets from the page's own server but no inline style elements. The
// override therefore has to appear in document.adoptedStyleSheets, and putting text in place of a
// page sheet has to be refused.
TEST(BridgeApplyTest, StrictStylePolicyUsesAnAdoptedSheetAndRefusesCopies) {
    TestHTTPServer server(fixturePath("bridge"));
    // Set before the load, since a policy takes effect with the response that delivers the
    // document.
    server.setHeader("/pages/csp.html", "Content-Security-Policy", "style-src 'self'");
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/pages/csp.html")));
    ASSERT_EQ(page.computedStyle("#policy", "color"), "rgb(10, 20, 30)");

    EXPECT_EQ(applyCall(page, "#policy { color: rgb(0, 128, 0); }", true), json(true));
    EXPECT_EQ(page.computedStyle("#policy", "color"), "rgb(0, 128, 0)");
    EXPECT_EQ(page.call("window.__quarnet.overrideImportsDropped"), json(false));
    EXPECT_EQ(page.callInPage("document.adoptedStyleSheets.length"), json(1));
    // Adopted sheets follow every document sheet, those linked later included.
    page.callInPage("const late = document.createElement('link'); late.rel = 'stylesheet'; "
                    "late.href = 'csp-late.css'; document.head.append(late); 0");
    ASSERT_TRUE(page.waitForPage("getComputedStyle(document.getElementById('policy'))"
                                 ".textDecorationLine === 'underline'"));
    EXPECT_EQ(page.computedStyle("#policy", "color"), "rgb(0, 128, 0)");
    // The extra link is taken out again because the source list further down is expected to hold
    // exactly one sheet.
    page.callInPage("document.querySelector('link[href=\"csp-late.css\"]').remove(); 0");

    // Constructed stylesheets do not take @import rules. The import is left out while the rest of
    // the text applies, and overrideImportsDropped changes from the false seen above to true to
    // report it.
    EXPECT_EQ(applyCall(page, "@import url(csp.css);\n#policy { color: rgb(0, 0, 128); }", true),
              json(true));
    EXPECT_EQ(page.computedStyle("#policy", "color"), "rgb(0, 0, 128)");
    EXPECT_EQ(page.call("window.__quarnet.overrideImportsDropped"), json(true));

    EXPECT_EQ(applyCall(page, "#policy { color: rgb(0, 0, 128); }", false), json(true));
    EXPECT_EQ(page.computedStyle("#policy", "color"), "rgb(10, 20, 30)");
    EXPECT_EQ(page.callInPage("document.adoptedStyleSheets.length"), json(0));

    const auto sources = page.call("window.__quarnet.sources()");
    ASSERT_TRUE(sources && sources->size() == 1);
    const std::string key = (*sources)[0].value("key", "");
    // A refused setVirtual answers false and has to leave the page as it was: the colour is
    // unchanged, the page's own sheet is still enabled, and no element of the bridge is left
    // behind.
    EXPECT_EQ(page.call("window.__quarnet.setVirtual(" + BridgePage::quoted(key) +
                        ", '#policy { color: rgb(255, 0, 0) }')"),
              json(false));
    EXPECT_EQ(page.computedStyle("#policy", "color"), "rgb(10, 20, 30)");
    EXPECT_EQ(page.callInPage("document.styleSheets[0].disabled"), json(false));
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(0));
}

} // namespace
} // namespace quarnet::testing
