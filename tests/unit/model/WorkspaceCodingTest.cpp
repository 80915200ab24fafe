/*
 * Checks that a workspace of tabs survives being written as JSON and read back, and that a damaged
 * file is refused as a whole. Valid workspaces go through encodeWorkspace and decodeWorkspace,
 * while the damaged ones start as valid JSON and get a single change before decoding.
 * restorableTabs then works on the decoded workspace: it limits the number of tabs and gives
 * repeated ids a replacement, which decoding itself doesn't do.
 */
#include "tabs/model/WorkspaceCoding.hpp"

#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/UUIDText.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

namespace quarnet {
namespace {

using nlohmann::json;

// The values are given by position, so they must keep the order in which the state takes them. The
// optional fields are filled too, so that the round trip notices one that isn't written or read.
// The quotes, backslash, "é" and CRLF test that text comes back exactly in spite of JSON escaping.
PreviewTabState everyFieldTab() {
    return PreviewTabState{
        "0F8FAD5B-D9CB-469F-A165-70867728950E",
        PreviewLocation{"file:///home/u/site/index.html", "file:///home/u/site"},
        "/* mine */\n#hero { color: red; }\n",
        {{"https://a.test/|sheet:0", ".a{}"}, {"https://a.test/|sheet:import:1:b", "é \"q\" \\ /"}},
        "https://a.test/|sheet:0",
        "#hero",
        "#main > h1:nth-of-type(2)",
        "h1.title",
        std::vector<std::string>{"@media (min-width: 1px)", "@supports (display: grid)"},
        2,
        14,
        5,
        "仮想 CSS",
        "Quarnet — 仮想 CSS: style.css",
        "file:///home/u/css/site.css",
        true,
        false,
        false,
        3,
        {{"https://a.test/|sheet:0", true}, {"https://a.test/|sheet:1", false}},
        {{"https://a.test/|sheet:0", ".a {\r\n}"}}};
}

// The pattern is that of a random, version 4 UUID: the third group starts with 4 and the fourth
// with 8, 9, A or B. Lower-case digits don't match.
TEST(WorkspaceCodingTest, NewTabHasItsDefaultsAndAFreshUpperCaseIdentity) {
    const PreviewTabState first;
    const PreviewTabState second;
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(std::regex_match(
        first.id,
        std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    EXPECT_FALSE(first.location || first.activeSource || first.copySelector || first.context ||
                 first.editorTitle || first.windowTitle || first.cssFile);
    EXPECT_TRUE(first.editing && first.enabled && !first.dirty);
    EXPECT_EQ(first.width, 0);
    EXPECT_TRUE(first.overrideCSS.empty() && first.virtualCache.empty());
    EXPECT_TRUE(first.formatChoices.empty());
}

TEST(WorkspaceCodingTest, RoundTripKeepsEveryFieldAndTheBytes) {
    // Each new tab gets an id of its own, so the same object must supply both the tab and the
    // selected id.
    PreviewTabState bare;
    const PreviewWorkspace workspace{{everyFieldTab(), bare}, bare.id};

    const std::string bytes = encodeWorkspace(workspace);
    const auto decoded = decodeWorkspace(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, workspace);
    // Equal bytes on a second encoding show that the output depends only on the workspace's
    // contents.
    EXPECT_EQ(encodeWorkspace(*decoded), bytes);
}

TEST(WorkspaceCodingTest, WritesSortedKeysIntegersAndLeavesAbsentFieldsOut) {
    const PreviewTabState bare;
    const std::string bytes = encodeWorkspace(PreviewWorkspace{{bare}, bare.id});
    const json root = json::parse(bytes);
    const json& tab = root["tabs"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : tab.items()) {
        keys.push_back(key);
    }
    // These are the keys written even for a new tab. Optional fields without a value have no key
    // at all, and an empty virtualCache is still written, as an object.
    EXPECT_THAT(keys, testing::ElementsAre("dirty", "editing", "element", "enabled", "id",
                                           "occurrence", "overrideCSS", "selectionLength",
                                           "selectionStart", "selector", "virtualCache", "width"));
    EXPECT_TRUE(tab["width"].is_number_integer());
    EXPECT_TRUE(tab["virtualCache"].is_object());
    // Keys in the file itself, not only after parsing, come out sorted.
    EXPECT_LT(bytes.find("\"selected\""), bytes.find("\"tabs\""));
    EXPECT_LT(bytes.find("\"dirty\""), bytes.find("\"width\""));
    EXPECT_EQ(bytes.find("null"), std::string::npos);
}

// Identities are turned to upper case on reading, both in the tab and in "selected", so the two
// still match. A key the decoder doesn't know is passed over and doesn't make the file unreadable.
TEST(WorkspaceCodingTest, MissingOptionalKeysDecodeAsAbsentAndLowerCaseIdentitiesAreRead) {
    const auto decoded = decodeWorkspace(R"({
        "selected": "0f8fad5b-d9cb-469f-a165-70867728950e",
        "tabs": [{"dirty": false, "editing": true, "element": "", "enabled": true,
                  "id": "0f8fad5b-d9cb-469f-a165-70867728950e", "occurrence": 0, "overrideCSS": "",
                  "selectionLength": 0, "selectionStart": 0, "selector": "", "virtualCache": {},
                  "width": 0, "unknownFutureKey": [1, 2]}]})");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->tabs.size(), 1u);
    EXPECT_EQ(decoded->selected, "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(decoded->tabs[0].id, decoded->selected);
    EXPECT_FALSE(decoded->tabs[0].location);
    EXPECT_FALSE(decoded->tabs[0].context);
    EXPECT_TRUE(decoded->tabs[0].formatChoices.empty());
}

// Starting from a valid file, each change must make the whole file unreadable.
struct BreakCase {
    const char* name;
    // Edits the parsed file in place, before it is written out and decoded again.
    std::function<void(json&)> change;
};

void PrintTo(const BreakCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class UnreadableWorkspaceTest : public testing::TestWithParam<BreakCase> {};

TEST_P(UnreadableWorkspaceTest, RefusesTheWholeFile) {
    const auto tab = everyFieldTab();
    json root = json::parse(encodeWorkspace(PreviewWorkspace{{tab, PreviewTabState{}}, tab.id}));
    // The unchanged file must be readable first; otherwise a refusal below would prove nothing
    // about the change.
    ASSERT_TRUE(decodeWorkspace(root.dump()));
    GetParam().change(root);
    EXPECT_FALSE(decodeWorkspace(root.dump()));
}

// The last tab is a new one and so has only the keys that are always written. Changes to optional
// fields such as "context" or "location" use tabs[0], where they are filled. The reference points
// into root, so an edit through it changes the file under test.
json& lastTab(json& root) {
    return root["tabs"].back();
}

// One bad value in one tab is enough to refuse all tabs. UUIDWithoutHyphens has 32 digits and four
// added zeros, which makes 36 characters, the length of a proper UUID, so checking the length
// alone would let it through. ShortUUID has its hyphens but only 35 characters. TopLevelArray
// wraps the otherwise valid object in an array.
INSTANTIATE_TEST_SUITE_P(
    BrokenWorkspaces, UnreadableWorkspaceTest,
    testing::Values(
        BreakCase{"MissingWidth", [](json& root) { lastTab(root).erase("width"); }},
        BreakCase{"MissingVirtualCache", [](json& root) { lastTab(root).erase("virtualCache"); }},
        BreakCase{"MissingSelected", [](json& root) { root.erase("selected"); }},
        BreakCase{"MissingTabs", [](json& root) { root.erase("tabs"); }},
        BreakCase{"TabsNotAnArray", [](json& root) { root["tabs"] = json::object(); }},
        BreakCase{"TabNotAnObject", [](json& root) { root["tabs"].push_back("tab"); }},
        BreakCase{"BooleanAsNumber", [](json& root) { lastTab(root)["dirty"] = 0; }},
        BreakCase{"NumberAsBoolean", [](json& root) { lastTab(root)["width"] = true; }},
        BreakCase{"FractionalNumber", [](json& root) { lastTab(root)["occurrence"] = 1.5; }},
        BreakCase{"NumberAsString", [](json& root) { lastTab(root)["selectionStart"] = "0"; }},
        BreakCase{"CacheValueNotText", [](json& root) { lastTab(root)["virtualCache"]["k"] = 1; }},
        BreakCase{"ContextEntryNotText",
                  [](json& root) { root["tabs"][0]["context"].push_back(1); }},
        BreakCase{"BaseValueNotText",
                  [](json& root) {
                      // The JSON library reads a list of pairs that start with a string as an
                      // object, here {"k": 1}. The container is therefore of the right type and
                      // only the value is wrong.
                      lastTab(root)["virtualBase"] = {{"k", 1}};
                  }},
        BreakCase{"BasesNotAnObject", [](json& root) { root["tabs"][0]["virtualBase"] = "x"; }},
        BreakCase{"OptionalOfWrongType", [](json& root) { root["tabs"][0]["activeSource"] = 5; }},
        BreakCase{"FormatChoiceNotBoolean",
                  [](json& root) { root["tabs"][0]["formatChoices"]["k"] = "yes"; }},
        BreakCase{"ShortUUID",
                  [](json& root) { lastTab(root)["id"] = "0F8FAD5B-D9CB-469F-A165-70867728950"; }},
        BreakCase{"UUIDWithoutHyphens",
                  [](json& root) { root["selected"] = "0F8FAD5BD9CB469FA16570867728950E0000"; }},
        BreakCase{"UUIDNotHex",
                  [](json& root) { root["selected"] = "0F8FAD5B-D9CB-469F-A165-70867728950G"; }},
        BreakCase{"RelativeURL", [](json& root) { root["tabs"][0]["cssFile"] = "site.css"; }},
        BreakCase{"EmptyURL", [](json& root) { root["tabs"][0]["location"]["url"] = ""; }},
        BreakCase{"LocationWithoutURL",
                  [](json& root) { root["tabs"][0]["location"].erase("url"); }},
        BreakCase{"LocalRootNotURL",
                  [](json& root) { root["tabs"][0]["location"]["localRoot"] = 3; }},
        BreakCase{"TopLevelArray", [](json& root) { root = json::array({root}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty input, a text cut short, text after the object and a byte that can't occur in UTF-8 must
// all give no value. An exception that left decodeWorkspace would fail the test as well.
TEST(WorkspaceCodingTest, MalformedBytesAreUnreadable) {
    EXPECT_FALSE(decodeWorkspace(""));
    EXPECT_FALSE(decodeWorkspace("{\"selected\": "));
    EXPECT_FALSE(decodeWorkspace("{} trailing"));
    EXPECT_FALSE(decodeWorkspace("{\"selected\":\"\xff\"}"));
}

// The limit applies on restoring and not on reading: all 20 tabs are decoded, and the first 16,
// #tab0 to #tab15, are restored in order. The selected tab, #tab19, lies past the limit and
// doesn't displace an earlier one.
TEST(WorkspaceCodingTest, KeepsEveryEntryButRestoresSixteen) {
    PreviewWorkspace workspace;
    for (int index = 0; index < 20; ++index) {
        PreviewTabState tab;
        // The ids are random, so the selector marks each tab's place in the order.
        tab.selector = "#tab" + std::to_string(index);
        workspace.tabs.push_back(tab);
    }
    workspace.selected = workspace.tabs[19].id;

    const auto decoded = decodeWorkspace(encodeWorkspace(workspace));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->tabs.size(), 20u);
    const auto restored = restorableTabs(*decoded);
    ASSERT_EQ(restored.size(), maxPreviewTabs);
    EXPECT_EQ(restored.front().selector, "#tab0");
    EXPECT_EQ(restored.back().selector, "#tab15");
}

TEST(WorkspaceCodingTest, ARepeatedTabIdGoesToItsFirstTabOnly) {
    PreviewWorkspace workspace;
    // The new tabs each start with their own id; the next line then gives the third the id of the
    // first.
    workspace.tabs.resize(3);
    workspace.tabs[2].id = workspace.tabs[0].id;
    workspace.tabs[2].selector = "#copied";
    workspace.selected = workspace.tabs[0].id;

    const auto restored = restorableTabs(*decodeWorkspace(encodeWorkspace(workspace)));
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(restored[0].id, workspace.selected);
    EXPECT_EQ(restored[1].id, workspace.tabs[1].id);
    // The later tab gets a new id and keeps its contents, so the selected id names just the first
    // tab. Normalizing the new id must change nothing, which means it already has the form that
    // decoding gives.
    EXPECT_NE(restored[2].id, workspace.selected);
    EXPECT_EQ(normalizedUUID(restored[2].id), restored[2].id) << "a UUID as the file writes it";
    EXPECT_EQ(restored[2].selector, "#copied");
}

} // namespace
} // namespace quarnet
