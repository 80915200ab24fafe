// The spacing overlay: eight labels with the used margin and padding values, painted bands,
// out of the way of the pointer and of the page's styles, following scrolling and live CSS.

#include "localization/CSSLocalization.hpp"
#include "tests/support/BridgePage.hpp"
#include "tests/support/MainLoop.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Checks the texts and geometry of the overlay drawn around a selected element. SetUp loads the
// spacing page and switches picking on; a test then selects an element and reads labels, bands and
// outline back as one JSON object from inspectOverlay. The helpers extract the label texts and
// test rectangles for overlap. Scrolling and imported CSS take effect after the call that starts
// them, so those tests poll with runUntil, while changes made through apply are read back at once.
class BridgeOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(page.load(server.url("/pages/spacing.html")));
        // The second argument governs the labels: SpecialBoxes passes false for it and gets an
        // outline without labels.
        page.call("window.__quarnet.pick(true, true)");
    }

    json overlayOf(const std::string& selector) {
        // A fatal assertion needs a function that returns void, so a failed selection is recorded
        // here and the helper goes on to read the overlay.
        EXPECT_TRUE(page.select(selector)) << selector;
        return page.call("window.__quarnet.inspectOverlay()").value_or(json());
    }

    static std::vector<std::string> labelTexts(const json& overlay) {
        std::vector<std::string> texts;
        for (const json& label : overlay.value("labels", json::array())) {
            texts.push_back(label.value("text", ""));
        }
        return texts;
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

// The comparisons are strict, so rectangles that share an edge do not overlap: with a from 0 to 10
// and b starting at 10, the test 10 < 10 fails. Both axes must intersect for a true result.
bool overlapping(const json& a, const json& b) {
    return a["left"].get<double>() < b["left"].get<double>() + b["width"].get<double>() &&
           b["left"].get<double>() < a["left"].get<double>() + a["width"].get<double>() &&
           a["top"].get<double>() < b["top"].get<double>() + b["height"].get<double>() &&
           b["top"].get<double>() < a["top"].get<double>() + a["height"].get<double>();
}

TEST_F(BridgeOverlayTest, EightLabelsWithTheUsedValuesThatNeverOverlap) {
    const json overlay = overlayOf("#spaced");
    ASSERT_EQ(overlay.value("visible", false), true);
    const std::string margin = L("外");
    const std::string padding = L("内");
    // Margins take indexes 0 to 3 and paddings 4 to 7. The leading space is part of the check:
    // without it "8px" would also accept a label ending in "18px".
    const std::vector<std::string> values{" 16px", " 17px", " 18px", " 19px",
                                          " 8px",  " 9px",  " 10px", " 11px"};
    const auto texts = labelTexts(overlay);
    ASSERT_EQ(texts.size(), 8u);
    for (std::size_t index = 0; index < texts.size(); ++index) {
        EXPECT_THAT(texts[index], ::testing::EndsWith(values[index]));
        EXPECT_THAT(texts[index], ::testing::StartsWith(index < 4 ? margin : padding));
    }
    const json labels = overlay["labels"];
    // Starting the inner loop at first + 1 compares each pair once, 28 pairs for eight labels, and
    // keeps a label from being compared with itself.
    for (std::size_t first = 0; first < labels.size(); ++first) {
        // Page styles do not reach the labels: they stay small.
        EXPECT_LT(labels[first]["height"].get<double>(), 30.0);
        for (std::size_t second = first + 1; second < labels.size(); ++second) {
            EXPECT_FALSE(overlapping(labels[first], labels[second]))
                << labels[first].dump() << " / " << labels[second].dump();
        }
    }

    // Margin bands lie outside the border box, padding bands inside it.
    const json outline = overlay["outline"];
    const double left = outline["left"], top = outline["top"];
    const double right = left + outline["width"].get<double>();
    const double bottom = top + outline["height"].get<double>();
    const json bands = overlay.value("bands", json::array());
    ASSERT_EQ(bands.size(), 8u);
    for (const json& band : bands) {
        const double bandLeft = band["left"], bandTop = band["top"];
        const double bandRight = bandLeft + band["width"].get<double>();
        const double bandBottom = bandTop + band["height"].get<double>();
        // A band counts as inside when none of its four edges passes the outline by more than
        // 0.01px, which absorbs rounding. The comparison below works both ways: a padding band
        // that sticks out fails, and so does a margin band that lies within the box.
        const bool inside = bandLeft >= left - 0.01 && bandRight <= right + 0.01 &&
                            bandTop >= top - 0.01 && bandBottom <= bottom + 0.01;
        EXPECT_EQ(inside, band.value("kind", "") == "padding") << band.dump();
    }

    // The labels never take a click: the page's element is what lies under them.
    for (const json& label : labels) {
        // The point lies 2px in from the label's top left corner. elementFromPoint skips elements
        // that ignore the pointer, so a label that took clicks would be returned itself and show
        // the overlay's attribute.
        const auto under =
            page.callInPage("(() => { const e = document.elementFromPoint(" +
                            std::to_string(label["left"].get<double>() + 2) + ", " +
                            std::to_string(label["top"].get<double>() + 2) +
                            "); return e ? e.hasAttribute('data-quarnet-ui') : false; })()");
        EXPECT_EQ(under, json(false));
    }
}

TEST_F(BridgeOverlayTest, LabelsFollowLiveCSSAndTheCompareSwitch) {
    ASSERT_TRUE(page.select("#spaced"));
    const std::string css = "#spaced { margin-top: 30px; padding-left: 2.5px; }";
    // The last argument switches the user's CSS on or off. The overlay is read straight after the
    // call, so its labels must be up to date by the time apply returns.
    page.call("window.__quarnet.apply(" + BridgePage::quoted(css) + ", true)");
    auto texts = labelTexts(page.call("window.__quarnet.inspectOverlay()").value_or(json()));
    ASSERT_EQ(texts.size(), 8u);
    // Index 0 is the top margin and index 7 the left padding, the two sides the CSS sets.
    EXPECT_THAT(texts[0], ::testing::EndsWith(" 30px"));
    EXPECT_THAT(texts[7], ::testing::EndsWith(" 2.5px"));
    page.call("window.__quarnet.apply(" + BridgePage::quoted(css) + ", false)");
    texts = labelTexts(page.call("window.__quarnet.inspectOverlay()").value_or(json()));
    ASSERT_EQ(texts.size(), 8u);
    // With the CSS switched off the page's own 16px and 11px return, though the same text is
    // passed again.
    EXPECT_THAT(texts[0], ::testing::EndsWith(" 16px"));
    EXPECT_THAT(texts[7], ::testing::EndsWith(" 11px"));
}

TEST_F(BridgeOverlayTest, OverlayFollowsScrolling) {
    const json before = overlayOf("#spaced");
    const double top = before["outline"]["top"];
    // Scrolling down by 120 moves the outline up by 120 in viewport coordinates: a top of 200
    // becomes 80.
    page.callInPage("window.scrollTo(0, 120)");
    EXPECT_TRUE(runUntil([&] {
        const json now = page.call("window.__quarnet.inspectOverlay()").value_or(json());
        // The key is tested first because a call without an answer becomes null here; contains is
        // then false and the polling goes on.
        return now.contains("outline") &&
               std::abs(now["outline"]["top"].get<double>() - (top - 120)) < 0.5;
    }));
}

TEST_F(BridgeOverlayTest, OverlayAndReportFollowAStylesheetThatArrivesLater) {
    // The body has to be in place before apply, since the import fetches it from the server. The
    // relative name shift.css resolves against the page's folder, /pages/.
    server.setBody("/pages/shift.css", "text/css",
                   "body { padding-top: 140px !important; }\n"
                   "#spaced { padding-top: 30px !important; }");
    const json before = overlayOf("#spaced");
    ASSERT_TRUE(before.contains("outline"));
    const double top = before["outline"]["top"];
    // The imported sheet loads after the call has returned and moves the element down.
    const std::size_t reports = page.messages().size();
    const std::string css = "@import url(\"shift.css\");";
    page.call("window.__quarnet.apply(" + BridgePage::quoted(css) + ", true)");
    EXPECT_TRUE(runUntil([&] {
        const json now = page.call("window.__quarnet.inspectOverlay()").value_or(json());
        // The 100px come from the rule for body. The element's own new padding enlarges its box
        // but leaves the top edge of its outline where it is.
        return now.contains("outline") &&
               std::abs(now["outline"]["top"].get<double>() - (top + 100)) < 0.5;
    }));
    // The element is described again with the values the imported sheet gives it.
    EXPECT_TRUE(page.waitForReport(
        [](const json& report) {
            return report.value("values", json::object()).value("padding-top", "") == "30px";
        },
        reports));
}

// The labels measure the box without covering it: on a small control the label of its text
// stays readable.
TEST_F(BridgeOverlayTest, NoLabelCoversTheElementsBox) {
    for (const char* selector : {"#spaced", "#tiny", "#button"}) {
        SCOPED_TRACE(selector);
        const json overlay = overlayOf(selector);
        const json labels = overlay.value("labels", json::array());
        // Fatal, because with an empty list the loops below would pass without checking anything.
        ASSERT_EQ(labels.size(), 8u);
        for (const json& label : labels) {
            // The outline is the border box, so padding labels have to stay outside it too,
            // although the bands they measure lie inside.
            EXPECT_FALSE(overlapping(label, overlay["outline"])) << label.dump();
        }
        for (std::size_t first = 0; first < labels.size(); ++first) {
            for (std::size_t second = first + 1; second < labels.size(); ++second) {
                EXPECT_FALSE(overlapping(labels[first], labels[second]));
            }
        }
    }
}

TEST_F(BridgeOverlayTest, SpecialBoxes) {
    // An element may have no labels and still be outlined, so an empty label list does not mean a
    // hidden overlay.
    EXPECT_TRUE(labelTexts(overlayOf("#zero")).empty());
    EXPECT_EQ(overlayOf("#zero").value("visible", false), true) << "the outline stays";

    // Labels and bands are independent: this element keeps its eight values but gets no bands.
    const json rotated = overlayOf("#rotated");
    EXPECT_EQ(labelTexts(rotated).size(), 8u);
    EXPECT_TRUE(rotated.value("bands", json::array()).empty());

    const json negative = overlayOf("#negative");
    const auto negativeTexts = labelTexts(negative);
    ASSERT_EQ(negativeTexts.size(), 8u);
    EXPECT_THAT(negativeTexts[0], ::testing::EndsWith(" -5px"));
    // One negative margin is enough for the test to expect no bands at all, while the label still
    // shows the value with its sign.
    EXPECT_TRUE(negative.value("bands", json::array()).empty());

    EXPECT_THAT(labelTexts(overlayOf("#half"))[0], ::testing::EndsWith(" 12.5px"));

    // Crowded labels around a tiny box still do not overlap.
    const json labels = overlayOf("#tiny").value("labels", json::array());
    ASSERT_EQ(labels.size(), 8u);
    for (std::size_t first = 0; first < labels.size(); ++first) {
        for (std::size_t second = first + 1; second < labels.size(); ++second) {
            EXPECT_FALSE(overlapping(labels[first], labels[second]));
        }
    }

    // Comes last because it switches the labels off for whatever is read afterwards. The selection
    // is kept, so the outline is still that of #tiny.
    page.call("window.__quarnet.pick(true, false)");
    const json outlineOnly = page.call("window.__quarnet.inspectOverlay()").value_or(json());
    EXPECT_EQ(outlineOnly.value("visible", false), true);
    EXPECT_TRUE(labelTexts(outlineOnly).empty());
}

} // namespace
} // namespace quarnet::testing
