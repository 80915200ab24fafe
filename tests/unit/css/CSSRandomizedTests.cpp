// Randomly built CSS-like texts against the properties every caller relies on.

#include "CSSTestSupport.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"

#include <array>
#include <gtest/gtest.h>
#include <random>

namespace quarnet {
namespace {

// The rule scan as a literal recursion: each grouping block's body is scanned again as a
// text of its own. The model does it in one pass; both must agree.
std::vector<CSSRule> referenceRules(std::u16string_view text, TextRange range,
                                    const std::vector<std::u16string>& context, bool enter) {
    // Matched as plain prefixes of the prelude. An at-rule that matches none of them, such as
    // @font-face or @keyframes, yields no rules, not even from the text inside its block.
    static constexpr std::array<std::u16string_view, 7> prefixes = {
        u"@media", u"@supports",       u"@layer",   u"@container",
        u"@scope", u"@starting-style", u"@document"};
    // Delimiter positions are relative to this slice, so each stored range adds range.location
    // back. In "@media x{.a{}}" the outer body is {9, 4}; within it the braces sit at 2 and 3,
    // which gives .a the body {12, 0} and the whole {9, 4}.
    const std::u16string_view part = text.substr(range.location, range.length);
    std::vector<CSSRule> rules;
    std::int64_t depth = 0;
    std::int64_t bodyStart = 0;
    std::int64_t segmentStart = 0;
    // Only a closing brace can emit a rule, so a block still open at the end of the slice adds
    // nothing.
    for (const std::int64_t position : CSSDocument::delimiters(part, u"{};")) {
        const char16_t unit = part[position];
        if (unit == u'{') {
            if (depth == 0) {
                bodyStart = position;
            }
            ++depth;
        } else if (unit == u'}') {
            --depth;
            if (depth != 0) {
                continue;
            }
            const std::u16string prelude =
                CSSDocument::stripComments(part.substr(segmentStart, bodyStart - segmentStart));
            if (prelude.starts_with(u"@")) {
                const bool grouping = std::any_of(prefixes.begin(), prefixes.end(),
                                                  [&](auto p) { return prelude.starts_with(p); });
                if (enter && grouping) {
                    // A copy, because sibling blocks must not see this prelude. A rule in @media
                    // inside @supports carries both preludes, outermost first.
                    std::vector<std::u16string> inner = context;
                    inner.push_back(prelude);
                    const TextRange body{range.location + bodyStart + 1, position - bodyStart - 1};
                    for (CSSRule& rule : referenceRules(text, body, inner, enter)) {
                        rules.push_back(std::move(rule));
                    }
                }
            } else if (!prelude.empty()) {
                // For ".a {b:c}" the braces are at 3 and 7, so the body is {4, 3} and the whole is
                // {0, 8}. The whole also takes in any space or comment before the selector.
                rules.push_back({prelude,
                                 {range.location + bodyStart + 1, position - bodyStart - 1},
                                 {range.location + segmentStart, position + 1 - segmentStart},
                                 context});
            }
            segmentStart = position + 1;
            depth = 0;
        } else if (depth == 0) {
            // A top-level ";" ends a statement such as @import, which must not become part of the
            // next rule's prelude.
            segmentStart = position + 1;
        }
    }
    return rules;
}

// A text together with the positions that the generator put inside comments, strings and
// escapes: no delimiter may ever be reported there.
struct GeneratedText {
    std::u16string text;
    // One flag per UTF-16 unit, so an emoji takes two. A clear flag promises nothing: the brace in
    // [data-x="{"] is quoted yet left unflagged.
    std::vector<bool> hidden;
};

// All draws come from one engine, so adding, removing or reordering a single draw changes the
// texts generated after it.
class TextGenerator {
public:
    explicit TextGenerator(std::uint32_t seed) : random(seed) {}

    GeneratedText next() {
        GeneratedText result;
        const int items = between(1, 10);
        for (int item = 0; item < items; ++item) {
            appendItem(result, 0);
        }
        // These endings must come last: an open comment or string would swallow whatever followed
        // it, and the flags of those later pieces would be wrong.
        if (chance(8)) {
            // Something left open at the end.
            if (chance(25)) {
                append(result, u".u {a:", false);
            } else {
                append(result, u"/* open ; {", true);
            }
        } else if (chance(8)) {
            append(result, choose({u"'", u"\""}), false);
            append(result, u" open { ;", true);
        } else if (chance(3)) {
            // A backslash with no character left to escape.
            append(result, u"\\", true);
        }
        return result;
    }

private:
    // Mostly well-formed rules and grouping blocks, with some noise that unbalances them.
    void appendItem(GeneratedText& out, int depth) {
        appendSpace(out);
        switch (between(0, 9)) {
        case 0:
        case 1:
        case 2:
            appendRule(out, depth);
            break;
        case 3:
        case 4:
            // This limit ends the recursion: at depth 3 a block adds nothing, so only rules,
            // statements, noise and space can appear there.
            if (depth < 3) {
                // Items are also written into @font-face and @keyframes blocks, where the
                // reference scan does not look for rules.
                append(out,
                       choose({u"@media screen", u"@supports (display: grid)", u"@layer base",
                               u"@container (min-width: 1px)", u"@font-face", u"@keyframes k",
                               u"@MEDIA print"}),
                       false);
                appendComment(out, 30);
                append(out, u" {", false);
                const int items = between(0, 4);
                for (int item = 0; item < items; ++item) {
                    appendItem(out, depth + 1);
                }
                append(out, u"}", false);
            }
            break;
        case 5:
            appendComment(out, 100);
            break;
        case 6:
            // "@layer a, b;" starts like a grouping block but has no body, so the scan has to end
            // it at the ";".
            append(out, choose({u"@import url(x.css);", u"@layer a, b;", u"@charset \"x\";"}),
                   false);
            break;
        case 7:
            appendNoise(out);
            break;
        default:
            appendSpace(out);
            break;
        }
    }

    void appendRule(GeneratedText& out, int depth) {
        appendComment(out, 20);
        append(out,
               choose({u".a", u"#b", u"p > a", u"li:is(.x, .y)", u"[data-x=\"{\"]", u".é😀",
                       u"a,\n b", u".a\\{"}),
               false);
        if (chance(10)) {
            appendEscape(out);
        }
        append(out, u" {", false);
        const int declarations = between(0, 4);
        for (int index = 0; index < declarations; ++index) {
            appendSpace(out);
            // A nested rule stays plain text within the outer rule's body, since the reference
            // scan enters grouping blocks only.
            if (chance(8) && depth < 3) {
                appendRule(out, depth + 1);
                continue;
            }
            appendDeclaration(out, index + 1 == declarations);
        }
        appendSpace(out);
        append(out, u"}", false);
    }

    void appendDeclaration(GeneratedText& out, bool last) {
        appendComment(out, 10);
        append(out, choose({u"color", u"top", u"--Case", u"COLOR", u"font-size", u"stray"}), false);
        // Without the colon, name and value run together into something that is not a valid
        // declaration.
        if (chance(95)) {
            append(out, choose({u": ", u":", u" : "}), false);
        }
        switch (between(0, 4)) {
        case 0:
            appendString(out);
            break;
        case 1:
            appendEscape(out);
            break;
        default:
            // The ";" in url(a;b) and [a;b] does not end the declaration. These pieces are
            // unflagged, so the check on hidden positions says nothing about them.
            append(out,
                   choose({u"red", u"1px", u"url(a;b)", u"f(x) !important", u"[a;b]", u"あ", u"😀",
                           u"", u"1px !IMPORTANT", u"a:b"}),
                   false);
            break;
        }
        appendComment(out, 10);
        // Only the last declaration may lack its ";", about 40 times in 100. A declaration
        // inserted after it then needs a separator, or the two would merge.
        if (!last || chance(60)) {
            append(out, u";", false);
        }
    }

    void appendComment(GeneratedText& out, int percent) {
        if (!chance(percent)) {
            return;
        }
        append(out, u"/*", true);
        const int length = between(0, 6);
        for (int index = 0; index < length; ++index) {
            append(out,
                   choose({u"{", u"}", u";", u":", u"'", u"\"", u"x", u"/", u"\\", u"あ", u" "}),
                   true);
        }
        // Never "*/" inside; a trailing "*" is still closed by the "*/".
        append(out, chance(20) ? u"**/" : u"*/", true);
    }

    void appendString(GeneratedText& out) {
        const char16_t quote = chance(50) ? u'\'' : u'"';
        append(out, std::u16string(1, quote), false);
        const int length = between(0, 6);
        for (int index = 0; index < length; ++index) {
            switch (between(0, 3)) {
            case 0:
                append(out, std::u16string{u'\\', quote}, true);
                break;
            case 1:
                append(out, u"\\\\", true);
                break;
            default:
                append(out, choose({u"{", u"}", u";", u":", u"/*", u"(", u"]", u"😀", u"x"}), true);
                break;
            }
        }
        append(out, std::u16string(1, quote), false);
    }

    // Only the escaped character is flagged; for an emoji that means both of its units. Escaping a
    // backslash leaves the next piece unescaped.
    void appendEscape(GeneratedText& out) {
        append(out, u"\\", false);
        append(out, choose({u"{", u"}", u";", u":", u"'", u"a", u"😀", u"\\"}), true);
    }

    // Unflagged, since these can be real delimiters. The quotes come as a pair because a single
    // one would turn the text after it into a string that the flags do not show.
    void appendNoise(GeneratedText& out) {
        append(out, choose({u"}", u"{", u";", u":", u"(", u")", u"[", u"]", u"/", u"'x'"}), false);
    }

    void appendSpace(GeneratedText& out) {
        // U+3000 and U+2028 are mixed in with the others although CSS syntax does not count them
        // as whitespace.
        if (chance(60)) {
            append(out, choose({u" ", u"\n  ", u"\r\n", u"\t", u"\u3000", u"\u2028", u"\r", u""}),
                   false);
        }
    }

    // The generator adds text only through here, which keeps both members the same length, as
    // indexing hidden by a text position requires.
    void append(GeneratedText& out, std::u16string_view piece, bool hidden) {
        out.text.append(piece);
        out.hidden.insert(out.hidden.end(), piece.size(), hidden);
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The list must not be empty, as the upper bound would then be -1. The returned view outlives
    // the list because the callers pass string literals.
    std::u16string_view choose(std::initializer_list<std::u16string_view> options) {
        return options.begin()[between(0, static_cast<int>(options.size()) - 1)];
    }

    // The C++ standard fixes this engine's sequence but not how uniform_int_distribution maps it,
    // so one seed can give different texts under different standard libraries.
    std::mt19937 random;
};

// Where a declaration's value may be rewritten: after its first top-level colon, up to its
// end without the terminating ";".
TextRange valueArea(const CSSRule& rule, std::u16string_view body,
                    const CSSDeclaration& declaration) {
    const std::u16string_view text =
        body.substr(declaration.range.location, declaration.range.length);
    const std::vector<std::int64_t> colons = CSSDocument::delimiters(text, u":");
    // In ".a {top:1;}" the body starts at 4 and the declaration "top:1;" is {0, 6} within it. Its
    // colon is at 3, so start is 4, end is 5 and the result is {8, 1} in the whole text.
    const std::int64_t start = colons.empty() ? 0 : colons.front() + 1;
    const std::int64_t end = std::ssize(text) - (text.ends_with(u';') ? 1 : 0);
    return {rule.body.location + declaration.range.location + start, end - start};
}

bool identicalOutside(std::u16string_view before, std::u16string_view after, TextRange area) {
    // The length test keeps prefix and suffix from overlapping in the new text and after.size() -
    // tail from wrapping. With 11 units before and the area {8, 1}, tail is 2 and the new text
    // needs at least 10.
    const std::int64_t tail = std::ssize(before) - area.end();
    return std::ssize(after) >= area.location + tail &&
           before.substr(0, area.location) == after.substr(0, area.location) &&
           before.substr(area.end()) == after.substr(after.size() - tail);
}

// Leaves out the ranges, which shift when the text is edited, and keeps order and duplicates.
std::vector<std::pair<std::u16string, std::u16string>>
pairs(const std::vector<CSSDeclaration>& declarations) {
    std::vector<std::pair<std::u16string, std::u16string>> result;
    for (const CSSDeclaration& declaration : declarations) {
        result.emplace_back(declaration.property, declaration.value);
    }
    return result;
}

// Works out from the old body which kind of edit took place, then checks the new text for that
// kind. A refusal, shown by an empty optional, is accepted for any input.
void checkChange(const CSSInspector& inspector, const CSSRule& rule, std::u16string_view property,
                 std::u16string_view value) {
    const std::optional<std::u16string> changed = inspector.changing(property, value, rule);
    if (!changed) {
        return;
    }
    const std::u16string_view before = inspector.text();
    const std::u16string_view body = slice(before, rule.body);
    const std::vector<CSSDeclaration> declarations = CSSDocument::declarations(body);
    std::vector<const CSSDeclaration*> matching;
    for (const CSSDeclaration& declaration : declarations) {
        if (declaration.property == property) {
            matching.push_back(&declaration);
        }
    }
    // An unchanged text passes only if the body has no declaration of the property, as when
    // removing something absent.
    if (*changed == before) {
        EXPECT_TRUE(matching.empty());
        return;
    }
    if (value.empty()) {
        // Removed exactly one declaration, the only one of the property.
        ASSERT_EQ(matching.size(), 1u);
        // With duplicates only a refusal passes, since removing one would let another take effect.
        // Declaration ranges are relative to the body, hence the added offset.
        std::u16string expected(before);
        expected.erase(rule.body.location + matching.front()->range.location,
                       matching.front()->range.length);
        EXPECT_EQ(*changed, expected);
        return;
    }
    if (matching.empty()) {
        // Inserted one declaration at the end of the body, touching nothing else.
        EXPECT_EQ(std::u16string_view(*changed).substr(0, rule.body.location),
                  std::u16string_view(before).substr(0, rule.body.location));
        const std::int64_t tail = std::ssize(before) - rule.body.end();
        EXPECT_EQ(std::u16string_view(*changed).substr(changed->size() - tail),
                  std::u16string_view(before).substr(rule.body.end()));
        const std::u16string_view newBody = std::u16string_view(*changed).substr(
            rule.body.location, changed->size() - tail - rule.body.location);
        // Parsing the new body again catches a missing separator: "color:red" plus a new "top"
        // must give two declarations, not one long value.
        auto expected = pairs(declarations);
        expected.emplace_back(property, value);
        EXPECT_EQ(pairs(CSSDocument::declarations(newBody)), expected);
        return;
    }
    // Changed the value of one declaration of the property, nothing outside it.
    const bool inside = std::any_of(matching.begin(), matching.end(), [&](const auto* declaration) {
        // Any declaration of the property may be the one rewritten; the test does not fix which of
        // several duplicates it is.
        return identicalOutside(before, *changed, valueArea(rule, body, *declaration));
    });
    EXPECT_TRUE(inside);
}

TEST(CSSRandomized, ScansAndRewritesKeepTheirPromises) {
    // The fixed seed makes a failure repeatable.
    TextGenerator generator(20240611);
    constexpr std::array<std::u16string_view, 4> properties = {u"color", u"top", u"--Case",
                                                               u"font-size"};
    constexpr std::array<std::u16string_view, 4> values = {u"teal", u"", u"2px !important", u"'😀'"};
    for (int round = 0; round < 4000; ++round) {
        const GeneratedText generated = generator.next();
        const std::u16string& text = generated.text;
        // Prints the generated text with any failure in this round, including those raised inside
        // checkChange.
        SCOPED_TRACE(toUtf8(text));

        for (const std::int64_t position : CSSDocument::delimiters(text, u"{};:")) {
            ASSERT_FALSE(generated.hidden[position]) << "delimiter at " << position;
        }

        const CSSDocument document(text);
        const std::vector<CSSRule> all = document.allRules();
        // Compared before any range is used, so the checks below index the text only with ranges
        // that the reference scan also found.
        ASSERT_EQ(all, referenceRules(text, {0, std::ssize(text)}, {}, true));
        ASSERT_EQ(document.rules(), referenceRules(text, {0, std::ssize(text)}, {}, false));
        for (const CSSRule& rule : all) {
            ASSERT_EQ(text[rule.body.location - 1], u'{');
            ASSERT_EQ(text[rule.body.end()], u'}');
            // The editing range may start later than the whole, but both must end just past the
            // closing brace.
            const TextRange editing = document.editingRange(rule);
            ASSERT_GE(editing.location, rule.whole.location);
            ASSERT_EQ(editing.end(), rule.whole.end());
            ASSERT_GE(document.selectorLine(rule), 1);
        }
        (void)document.braceError();
        (void)CSSBraceEditing::issue(text);

        const CSSInspector inspector(text);
        // The extra 1 lets the caret reach the end of the text and avoids a division by zero when
        // the text is empty.
        const std::int64_t caret = round % (std::ssize(text) + 1);
        (void)CSSBraceEditing::insertion(text, {caret, 0});
        // A selection that ends at the caret: caret 7 gives {3, 4}, and caret 0 gives an empty
        // selection at the start.
        const TextRange at{caret / 2, caret - caret / 2};
        std::optional<CSSRule> innermost;
        for (const CSSRule& rule : all) {
            // Both edges count as inside, so a selection reaching just past the closing brace
            // still belongs to the rule.
            const bool contains =
                rule.whole.location <= at.location && rule.whole.end() >= at.end();
            // For an incomplete text innermost stays empty, so the inspector must report no rule
            // there.
            if (inspector.isComplete() && contains &&
                (!innermost || rule.whole.length < innermost->whole.length)) {
                innermost = rule;
            }
        }
        const std::optional<CSSRule> atCaret = inspector.rule(at);
        ASSERT_EQ(atCaret.has_value(), innermost.has_value());
        if (atCaret) {
            ASSERT_EQ(*atCaret, *innermost);
            ASSERT_EQ(atCaret->body, innermost->body);
        }
        for (const CSSRule& rule : all) {
            (void)inspector.values(rule);
            // The value index advances once per four rounds, so 16 consecutive rounds pair each
            // property with each value. Round 5 empties "top".
            checkChange(inspector, rule, properties[round % properties.size()],
                        values[(round / 4) % values.size()]);
        }
        // Edits a copy and checks no result: the call only has to get through whatever text was
        // generated.
        CSSDocument edited = document;
        edited.set(properties[round % properties.size()], values[round % values.size()], u".a");
    }
}

} // namespace
} // namespace quarnet
