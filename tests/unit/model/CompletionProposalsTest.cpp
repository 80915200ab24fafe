// Ranking what completion offers, from a fixed vocabulary as the engine would answer it.

#include "app/model/CompletionProposals.hpp"

#include "css/Utf16.hpp"
#include "preview/model/EngineVocabulary.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quarnet {
namespace {

using CSSCompletion::Place;
using CSSCompletion::PlaceKind;
using Kind = CompletionProposal::Kind;

EngineVocabulary vocabulary() {
    EngineVocabulary engine;
    engine.properties = {
        "-webkit-column-count", "background-color", "border-color", "color", "color-scheme",
        "column-count",         "columns",          "display",      "margin"};
    engine.keywords = {{"display", {"none", "grid", "flex", "block"}},
                       {"color-scheme", {"light", "dark"}}};
    // Colour names are offered for values of properties in this list; display is absent, and its
    // proposals contain none.
    engine.colorProperties = {"color", "background-color", "border-color"};
    return engine;
}

// Places the typed text at the start of the document, with a range of 0 to its length in UTF-16
// units. The property is empty because a name is still being typed.
Place named(std::u16string typed) {
    return Place{PlaceKind::propertyName, {0, std::ssize(typed)}, typed, u"", false};
}

// The last argument tells whether the typed word is the first of the value, which decides whether
// global keywords such as inherit are offered.
Place valueOf(std::u16string property, std::u16string typed, bool first = true) {
    return Place{PlaceKind::value, {0, std::ssize(typed)}, typed, std::move(property), first};
}

// Reduces proposals to their texts in order, so that one comparison checks both the choice and the
// ranking.
std::vector<std::string> texts(const std::vector<CompletionProposal>& proposals) {
    std::vector<std::string> result;
    for (const auto& proposal : proposals) {
        result.push_back(proposal.text);
    }
    return result;
}

TEST(CompletionProposalsTest, NamesThatStartWithTheTypedTextComeFirst) {
    const EngineVocabulary engine = vocabulary();
    // Four names start with "col"; the two that contain it after a hyphen follow.
    // "-webkit-column-count" contains it too but is left out: prefixed names appear once the typed
    // text itself starts with the hyphen, as with "-web" below.
    EXPECT_EQ(texts(completionProposals(named(u"col"), &engine, {})),
              (std::vector<std::string>{"color", "color-scheme", "column-count", "columns",
                                        "background-color", "border-color"}));
    // Matching ignores case, while the proposal keeps the vocabulary's spelling.
    EXPECT_EQ(texts(completionProposals(named(u"COL"), &engine, {})).front(), "color");
    EXPECT_EQ(texts(completionProposals(named(u"-web"), &engine, {})),
              (std::vector<std::string>{"-webkit-column-count"}));
    // Two hyphens ask for the custom properties passed in by the caller, which come back sorted.
    EXPECT_EQ(texts(completionProposals(named(u"--"), &engine, {"--gap", "--accent"})),
              (std::vector<std::string>{"--accent", "--gap"}));
}

TEST(CompletionProposalsTest, ValuesAreKeywordsThenVariablesThenGlobalsThenColours) {
    const EngineVocabulary engine = vocabulary();
    // With nothing typed, each group appears in full: the sorted keywords, the variable wrapped in
    // var(), then the five global keywords.
    EXPECT_EQ(texts(completionProposals(valueOf(u"display", u""), &engine, {"--x"})),
              (std::vector<std::string>{"block", "flex", "grid", "none", "var(--x)", "inherit",
                                        "initial", "unset", "revert", "revert-layer"}));
    // Not the first word of the value: no global keyword.
    EXPECT_EQ(texts(completionProposals(valueOf(u"display", u"in", false), &engine, {})),
              std::vector<std::string>{});
    const auto colors = completionProposals(valueOf(u"color", u"re"), &engine, {});
    // The global keywords precede the colours even though "rebeccapurple" sorts before "revert";
    // sorting happens inside a group, not across the list.
    EXPECT_EQ(texts(colors),
              (std::vector<std::string>{"revert", "revert-layer", "rebeccapurple", "red"}));
    EXPECT_EQ(colors.back().kind, Kind::color);
    // A typed "--a" is matched against the variable's name, and the proposal puts var() around it.
    EXPECT_EQ(texts(completionProposals(valueOf(u"color", u"--a"), &engine, {"--accent", "--b"})),
              (std::vector<std::string>{"var(--accent)"}));
    // A value typed out in full is not offered again; a name is, for the colon it brings.
    EXPECT_TRUE(completionProposals(valueOf(u"display", u"Flex"), &engine, {}).empty());
    EXPECT_EQ(texts(completionProposals(named(u"margin"), &engine, {})),
              (std::vector<std::string>{"margin"}));
}

TEST(CompletionProposalsTest, WithoutTheEnginesAnswerOnlyTheTextsOwnNamesAreOffered) {
    // A null vocabulary is a valid input and yields an empty list, with no fallback to built-in
    // property names.
    EXPECT_TRUE(completionProposals(named(u"col"), nullptr, {}).empty());
    EXPECT_TRUE(completionProposals(valueOf(u"display", u"fl"), nullptr, {}).empty());
    // Inside var() the name is offered bare. "--b" does not start with "--a", and "--a" is already
    // typed in full, so "--accent" alone remains.
    const Place inVar{PlaceKind::variableName, {0, 3}, u"--a", u"color", false};
    EXPECT_EQ(texts(completionProposals(inVar, nullptr, {"--b", "--accent", "--a"})),
              (std::vector<std::string>{"--accent"}));
}

TEST(EngineVocabularyTest, AnswersOfTheWrongShapeGiveNothing) {
    EXPECT_FALSE(parseEngineVocabulary(nlohmann::json(nullptr)));
    EXPECT_FALSE(parseEngineVocabulary(nlohmann::json::parse(R"({"properties": []})")));
    // Faulty entries are dropped one by one, not the whole answer. The number 3 and the second "a"
    // go, and the names are sorted to a, b; the values of "a" keep "x" and lose 1; "b" gets no
    // entry because 2 is not a list; and colors, a string instead of a list, becomes empty.
    const auto parsed = parseEngineVocabulary(nlohmann::json::parse(
        R"({"properties": ["b", 3, "a", "a"], "values": {"a": ["x", 1], "b": 2}, "colors": "a"})"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->properties, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parsed->keywords, (std::map<std::string, std::vector<std::string>>{{"a", {"x"}}}));
    EXPECT_TRUE(parsed->colorProperties.empty());
    // "x" lacks the two hyphens, "--" has no name after them and 1 is not a string; the repeated
    // "--b" is kept once.
    EXPECT_EQ(
        parseCustomPropertyNames(nlohmann::json::parse(R"(["--b", "x", "--", "--a", 1, "--b"])")),
        (std::vector<std::string>{"--a", "--b"}));
}

} // namespace
} // namespace quarnet
