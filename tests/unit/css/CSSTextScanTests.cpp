// The editor's incremental reading against a fresh reading of the text after every edit:
// thousands of random insertions and deletions anywhere (inside comments, strings and at-rule
// preludes, in unbalanced text, with CR LF and surrogate pairs) must leave exactly the rules,
// completeness, brace balance, brace problem and possibility of nested rules a fresh scan
// finds.

#include "CSSTestSupport.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/CSSTextScan.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sstream>

namespace quarnet {
namespace {

// Read in binary so that line ends reach the scan exactly as they are stored. A file that cannot
// be opened gives an empty text, not an error.
std::u16string fixture(const std::string& name) {
    std::ifstream file(std::string(QUARNET_FIXTURES) + "/css/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return toUtf16(text.str());
}

// Every reading the scan keeps, against a fresh one.
void expectFresh(const CSSTextScan& scan, const std::u16string& text, const std::string& where) {
    const CSSDocument document(text);
    const auto rules = document.allRules();
    // The table is given the text to produce its rules, so this has to be the text as it stands
    // after the edit the scan was last told of.
    ASSERT_EQ(scan.rules().rules(text), rules) << where;
    // The rules of the top level are those without a context.
    std::vector<CSSRule> topLevel;
    // The copy keeps text order, which the comparison with the document's own top-level list
    // depends on.
    std::copy_if(rules.begin(), rules.end(), std::back_inserter(topLevel),
                 [](const CSSRule& rule) { return rule.context.empty(); });
    ASSERT_EQ(topLevel, document.rules()) << where;
    ASSERT_EQ(scan.complete(), CSSInspector(text).isComplete()) << where;
    ASSERT_EQ(scan.braceError(), document.braceError()) << where;
    ASSERT_EQ(scan.issue(), CSSBraceEditing::issue(text)) << where;
    // The flag has no second reader to compare with, so a scan newly built from the same text
    // serves as the reference.
    ASSERT_EQ(scan.mayHoldNestedRules(), CSSTextScan(text).mayHoldNestedRules()) << where;
    // A text said to hold no nested rule holds none.
    if (!scan.mayHoldNestedRules()) {
        // Checked in one direction only: the flag may be true for a text without nested rules, but
        // false is a promise that there are none.
        ASSERT_TRUE(document.nestedRules().empty()) << where;
    }
}

// Single delimiters unbalance the text, and "/" and "*" can meet to form a comment mark. Braces
// inside a string or a comment must not count as braces. The lone \xD83D is the first half of a
// surrogate pair, as also arises when an edit lands inside the emoji. The array's size must follow
// the list, as missing entries would become empty pieces.
constexpr std::array<std::u16string_view, 38> pieces = {u"a",
                                                        u" ",
                                                        u"\n",
                                                        u"\r\n",
                                                        u"\r",
                                                        u"\f",
                                                        u"{",
                                                        u"}",
                                                        u";",
                                                        u":",
                                                        u"(",
                                                        u")",
                                                        u"[",
                                                        u"]",
                                                        u"\"",
                                                        u"'",
                                                        u"\\",
                                                        u"/*",
                                                        u"*/",
                                                        u"/",
                                                        u"*",
                                                        u"@media (min-width: 1px) {",
                                                        u"@supports x {",
                                                        u"@layer a;",
                                                        u"@font-face {",
                                                        u".b { color: red }",
                                                        u"c{d:e}",
                                                        u"url(x)",
                                                        u"\"q;}\"",
                                                        u"😀",
                                                        u"\xD83D",
                                                        u"/* } */",
                                                        u"}\n@media print { e { top: 0 } }",
                                                        u"& > f { }",
                                                        u"&:hover{x:y}",
                                                        u"};x",
                                                        u"g{}h",
                                                        u"}\r\n"};

// One generator lives through a whole run, so each edit depends on the seed and on the edits
// before it.
class Editing {
public:
    explicit Editing(unsigned seed) : random(seed) {}

    // A random edit of the text, made both to the text and to the scan.
    void editOnce(std::u16string& text, CSSTextScan& scan) {
        const auto size = static_cast<int>(text.size());
        // One more than the size, so that the end of the text can be picked too.
        const auto at = static_cast<std::int64_t>(pick(size + 1));
        std::int64_t removed = 0;
        std::u16string inserted;
        // Kinds 0 and 1 only remove, 2 and 3 replace, and 4 to 9 only insert. Kind 0 removes up to
        // 40 code units, enough to swallow whole rules, the others up to 4. At the end of the text
        // kinds 0 and 1 change nothing, and the scan must cope with that empty edit as well.
        const int kind = pick(10);
        if (kind < 4 && at < size) {
            // Cut off at the end of the text: with 10 code units and a position of 8, at most 2
            // are removed. The scan is told this number, so it must be what really went.
            removed = std::min<std::int64_t>(1 + pick(kind == 0 ? 40 : 4), size - at);
        }
        if (kind >= 2) {
            const int count = 1 + pick(3);
            for (int index = 0; index < count; ++index) {
                inserted += pieces[static_cast<std::size_t>(pick(pieces.size()))];
            }
        }
        // The text changes first because the scan is handed the edited text along with the
        // position and the two lengths.
        text.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(removed), inserted);
        // A copy, taken before the edit alters the scan's own table, so that old and new rules can
        // be compared.
        const CSSRuleTable before = scan.rules();
        const RuleTableChange change =
            scan.edit(text, at, removed, static_cast<std::int64_t>(inserted.size()));
        checkChange(before, change, scan.rules(),
                    static_cast<std::int64_t>(inserted.size()) - removed);
    }

private:
    // Gives 0 to count - 1, so count must be at least 1.
    int pick(std::size_t count) {
        return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 1)(random);
    }

    // The rules outside the change are the rules of before, the later ones moved by the edit.
    static void checkChange(const CSSRuleTable& before, const RuleTableChange& change,
                            const CSSRuleTable& after, std::int64_t delta) {
        ASSERT_EQ(after.size(), before.size() - change.removed + change.added);
        // Rules ahead of the change must be untouched, their locations included.
        for (std::size_t index = 0; index < change.first; ++index) {
            ASSERT_EQ(after.whole(index), before.whole(index));
        }
        // Rules behind the change shift in number and in place. For a change {10, 1, 3} made by
        // inserting 6 code units, old rule 11 is now rule 13 and starts 6 further on.
        for (std::size_t index = change.first + change.removed; index < before.size(); ++index) {
            const std::size_t moved = index - change.removed + change.added;
            ASSERT_EQ(after.whole(moved).location, before.whole(index).location + delta);
            ASSERT_EQ(after.body(moved).length, before.body(index).length);
        }
    }

    std::mt19937 random;
};

struct Corpus {
    const char* name;
    std::u16string text;
};

class TextScanTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(TextScanTest, EveryEditLeavesWhatAFreshScanFinds) {
    const unsigned seed = GetParam();
    const std::vector<Corpus> corpora = {
        {"framework", fixture("framework.css")},
        {"empty", u""},
        {"unbalanced", u"a { b: c; } d { e: \"f\n g } /* h"},
        {"crlf", u"@media x {\r\n  a { b: c }\r\n}\r\n\r\n.d{e:f}\r\n"},
    };
    for (const Corpus& corpus : corpora) {
        // The text's length goes into the seed so that the corpora do not all get the same
        // sequence of edits.
        Editing editing(seed * 31 + static_cast<unsigned>(corpus.text.size()));
        std::u16string text = corpus.text;
        CSSTextScan scan(text);
        expectFresh(scan, text, std::string(corpus.name) + " before any edit");
        for (int step = 0; step < 2000; ++step) {
            editing.editOnce(text, scan);
            // A failed ASSERT leaves only the helper it stands in, so the test has to ask and stop
            // itself; otherwise it would go on editing from a state already known to be wrong.
            if (HasFatalFailure()) {
                return;
            }
            expectFresh(scan, text,
                        std::string(corpus.name) + " after step " + std::to_string(step) + ":\n" +
                            toUtf8(text));
            if (HasFatalFailure()) {
                return;
            }
            // Keep the texts small enough for thousands of fresh scans.
            if (text.size() > 6000) {
                text = corpus.text;
                // The scan is replaced together with the text, since an edit only makes sense to a
                // scan that has read the text before it.
                scan = CSSTextScan(text);
            }
        }
    }
}

// Three seeds, four corpora and 2000 steps make 24000 edits.
INSTANTIATE_TEST_SUITE_P(Seeds, TextScanTest, ::testing::Values(1u, 2u, 3u));

// Typing in one rule's body of a long text reads that rule's segment again, not the text.
TEST(TextScanChangeTest, TypingInABodyChangesOneRule) {
    std::u16string text;
    for (int index = 0; index < 200; ++index) {
        text += u".r" + toUtf16(std::to_string(index)) + u" { color: red }\n";
    }
    CSSTextScan scan(text);
    // Nine past the start of ".r100 {" lies just after the c of color, so the x lands inside the
    // body and turns the property into cxolor.
    const std::size_t at = text.find(u".r100 {") + 9;
    text.insert(at, u"x");
    EXPECT_EQ(scan.edit(text, static_cast<std::int64_t>(at), 0, 1), (RuleTableChange{100, 1, 1}));
    EXPECT_EQ(scan.segmentCount(), 201U);
    // Although just one rule was reported as changed, the hundred rules or so behind it must have
    // moved along by one code unit.
    EXPECT_EQ(scan.rules().rules(text), CSSDocument(text).allRules());
}

// Two changes in a row make one that spans both.
TEST(TextScanChangeTest, ChangesInARowMergeIntoOne) {
    std::u16string text;
    for (int index = 0; index < 50; ++index) {
        text += u".r" + toUtf16(std::to_string(index)) + u" { color: red }\n";
    }
    CSSTextScan scan(text);
    const std::size_t first = text.find(u".r10 {");
    text.insert(first, u"a{}b{}");
    const RuleTableChange one = scan.edit(text, static_cast<std::int64_t>(first), 0, 6);
    // Looked up after the first insertion, so the position already counts the 6 added code units,
    // as the second edit requires.
    const std::size_t second = text.find(u".r30 {");
    // Reaches from .r30 up to .r33, three whole rules, and has to be measured while they are still
    // in the text.
    const std::size_t length = text.find(u".r33 {") - second;
    text.erase(second, length);
    const RuleTableChange two =
        scan.edit(text, static_cast<std::int64_t>(second), static_cast<std::int64_t>(length), 0);
    // The rule that follows the insertion is read again: .r10 goes out, and a, b and .r10 come in.
    EXPECT_EQ(one, (RuleTableChange{10, 1, 3}));
    // With a and b added, .r30 is now rule 32. The three erased rules and .r33 behind them go out,
    // and .r33 comes back. The table goes from 50 rules to 52 to 49, which the merged change must
    // give as well: 50 - 24 + 23.
    EXPECT_EQ(two, (RuleTableChange{32, 4, 1}));
    // Rules 10 to 33 became a, b and rules 10 to 29 and 33.
    EXPECT_EQ(merged(one, two), (RuleTableChange{10, 24, 23}));
}

} // namespace
} // namespace quarnet
