// Finding rules, their spans and lines, and the balance of braces.

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"
#include "css/DelimiterScanner.hpp"
#include "css/RuleScan.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quarnet {

namespace {

// Compared as prefixes, so "@media(width)" matches without a space. The block of an at-rule that
// is not listed, such as @keyframes, is never entered and its contents are not reported.
constexpr std::array<std::u16string_view, 7> groupingPrefixes = {
    u"@media", u"@supports", u"@layer", u"@container", u"@scope", u"@starting-style", u"@document",
};


// Gathers the rules a scan reports, and can drop those reported since the last checkpoint when
// their grouping block turns out to be unclosed.
class CollectingVisitor final : public detail::RuleVisitor {
public:
    void found(const detail::FoundRule& rule) override {
        rules.push_back({std::u16string(rule.selector), rule.body, rule.whole, rule.context});
    }
    void checkpoint() override { kept = rules.size(); }
    void rollback() override { rules.resize(kept); }

    std::vector<CSSRule> rules;

private:
    std::size_t kept = 0;
};

} // namespace

bool detail::isGroupingPrelude(std::u16string_view prelude) {
    return std::any_of(groupingPrefixes.begin(), groupingPrefixes.end(),
                       [&](std::u16string_view prefix) { return prelude.starts_with(prefix); });
}

void detail::Prelude::assign(std::u16string_view text) {
    hasComment = text.find(u"/*") != std::u16string_view::npos;
    if (hasComment) {
        stripped = CSSDocument::stripComments(text);
    } else {
        trimmedText = detail::trimmed(text);
    }
}

// `start` must lie at the top level, outside comments and strings: the scanner begins with a
// single level at depth 0 and takes `start` as the beginning of the first prelude.
detail::RuleScanner::RuleScanner(std::u16string_view text, GroupingBlocks grouping,
                                 RuleVisitor& visitor, std::int64_t start)
    : text(text), grouping(grouping), visitor(visitor), levels(1) {
    levels.front().segmentStart = start;
}

// Takes the delimiters in ascending order. Each level of `levels` is the top level or an entered
// grouping block, and its `depth` counts the braces open within it; only a block opened at depth 0
// can become a rule or a new level.
void detail::RuleScanner::delimiter(std::int64_t position, char16_t unit) {
    BlockLevel* level = &levels.back();
    if (unit == u'{') {
        if (level->depth != 0) {
            // Noted when a block opens directly inside a style rule's body; blocks directly inside
            // at-rules do not count.
            if (!nestedBlock && level->depth == 1) {
                const std::u16string_view outer = level->prelude.view();
                nestedBlock = !outer.empty() && outer.front() != u'@';
            }
            ++level->depth;
            return;
        }
        level->bodyStart = position;
        level->prelude.assign(text.substr(level->segmentStart, position - level->segmentStart));
        level->depth = 1;
        const std::u16string_view prelude = level->prelude.view();
        if (grouping == GroupingBlocks::enter && isGroupingPrelude(prelude)) {
            // Only the outermost grouping block sets a checkpoint. If it or one nested in it stays
            // open, `finish` takes back everything reported since: "a{}@media x{b{}" leaves just
            // "a".
            if (levels.size() == 1) {
                visitor.checkpoint();
            }
            BlockLevel inner;
            inner.segmentStart = position + 1;
            // The context lists the preludes of the enclosing blocks, outermost first.
            inner.context = level->context;
            inner.context.emplace_back(prelude);
            // Growing `levels` may move its elements, so `level` and `prelude` must not be used
            // after this.
            levels.push_back(std::move(inner));
        }
        return;
    }
    if (unit == u'}') {
        if (levels.size() > 1 && level->depth == 0) {
            // The entered grouping block closes; its rules are already reported.
            levels.pop_back();
            level = &levels.back();
            // The outer level has stood at depth 1 since its grouping block opened; it now goes
            // back to looking for a new prelude.
            level->depth = 0;
            level->segmentStart = position + 1;
            return;
        }
        --level->depth;
        if (level->depth != 0) {
            return;
        }
        const std::u16string_view prelude = level->prelude.view();
        // At-rules and blocks without a selector are passed over, which is also how a grouping
        // block that was not entered disappears along with its rules.
        if (!prelude.empty() && prelude.front() != u'@') {
            // The body leaves out both braces, while the whole range includes them and any blanks
            // and comments before the selector. For "a{b}" the body is {2, 1} and the whole {0,
            // 4}.
            visitor.found({prelude,
                           {level->bodyStart + 1, position - level->bodyStart - 1},
                           {level->segmentStart, position + 1 - level->segmentStart},
                           level->context});
        }
        level->segmentStart = position + 1;
        return;
    }
    // A statement such as "@import …;" ends here, so it does not become part of the next prelude.
    // Inside a body the semicolon means nothing to the scan.
    if (level->depth == 0) {
        level->segmentStart = position + 1;
    }
}

void detail::RuleScanner::finish() {
    if (levels.size() > 1) {
        // A grouping block left open hides every rule inside it.
        visitor.rollback();
    }
}

// True right after a top-level rule or statement that ended at `position`, with no block open and
// the next segment starting one unit later.
bool detail::RuleScanner::atTopLevelBoundary(std::int64_t position) const {
    const BlockLevel& level = levels.back();
    return levels.size() == 1 && level.depth == 0 && level.segmentStart == position + 1;
}

void detail::scanRules(std::u16string_view text, GroupingBlocks grouping, RuleVisitor& visitor) {
    RuleScanner scanner(text, grouping, visitor);
    walkDelimiters(text, blockDelimiters, [&](std::size_t at, char16_t unit) {
        scanner.delimiter(static_cast<std::int64_t>(at), unit);
    });
    scanner.finish();
}

CSSDocument::CSSDocument(std::u16string text) : text(std::move(text)) {}

std::vector<std::int64_t> CSSDocument::delimiters(std::u16string_view text,
                                                  std::u16string_view targets) {
    const detail::AsciiClasses classes = detail::delimiterClasses(targets);
    std::u16string nonAscii;
    // The class table covers ASCII only; other targets are looked up through the predicate below.
    for (const char16_t unit : targets) {
        if (unit >= 128) {
            nonAscii.push_back(unit);
        }
    }
    std::vector<std::int64_t> positions;
    detail::walkDelimiters(
        text, classes, [&](char16_t unit) { return nonAscii.find(unit) != std::u16string::npos; },
        [&](std::size_t position, char16_t) {
            positions.push_back(static_cast<std::int64_t>(position));
        });
    return positions;
}

std::vector<CSSRule> CSSDocument::rules() const {
    CollectingVisitor collected;
    detail::scanRules(text, detail::GroupingBlocks::skip, collected);
    // A member of a local is not moved implicitly on return, so without the move the vector would
    // be copied.
    return std::move(collected.rules);
}

std::vector<CSSRule> CSSDocument::allRules() const {
    CollectingVisitor collected;
    detail::scanRules(text, detail::GroupingBlocks::enter, collected);
    return std::move(collected.rules);
}

bool CSSDocument::braceError() const {
    std::int64_t count = 0;
    bool belowZero = false;
    detail::walkDelimiters(text, detail::braceDelimiters, [&](std::size_t, char16_t unit) {
        count += unit == u'{' ? 1 : -1;
        // The final count alone would accept "}{", which balances but closes a block before
        // opening one.
        belowZero = belowZero || count < 0;
    });
    return belowZero || count != 0;
}

TextRange CSSDocument::editingRange(const CSSRule& rule) const {
    return editingRange(text, rule);
}

TextRange CSSDocument::editingRange(std::u16string_view units, const CSSRule& rule) {
    const auto size = static_cast<std::int64_t>(units.size());
    // The body starts right after the "{". The limit to the text's size keeps the reads below in
    // range when a rule reaches beyond `units`.
    const std::int64_t brace = std::min(rule.body.location - 1, size);
    std::int64_t position = std::max<std::int64_t>(rule.whole.location, 0);
    while (position < brace) {
        const char16_t unit = units[position];
        if (unit == u'\t' || unit == u'\n' || unit == u'\f' || unit == u'\r' || unit == u' ') {
            ++position;
        } else if (unit == u'/' && position + 1 < brace && units[position + 1] == u'*') {
            const std::u16string_view rest = units.substr(position + 2, brace - position - 2);
            const std::size_t close = rest.find(u"*/");
            if (close == std::u16string_view::npos) {
                return rule.whole;
            }
            position += 2 + static_cast<std::int64_t>(close) + 2;
        } else if (unit == 0xFEFF && position == 0) {
            ++position;
        } else {
            break;
        }
    }
    if (position >= brace) {
        return rule.whole;
    }
    return {position, rule.whole.end() - position};
}

std::int64_t CSSDocument::selectorLine(const CSSRule& rule) const {
    return selectorLine(text, rule);
}

std::int64_t CSSDocument::selectorLine(std::u16string_view text, const CSSRule& rule) {
    const auto size = static_cast<std::int64_t>(text.size());
    // Starts from the editing range rather than the whole one, so the blanks and comments above a
    // selector count towards its line number.
    const std::int64_t end = std::clamp<std::int64_t>(editingRange(text, rule).location, 0, size);
    std::int64_t lines = 1;
    for (std::int64_t index = 0; index < end; ++index) {
        const char16_t unit = text[index];
        if (unit == u'\n') {
            ++lines;
        } else if (unit == u'\r') {
            ++lines;
            if (index + 1 < end && text[index + 1] == u'\n') {
                ++index;
            }
        }
    }
    return lines;
}

} // namespace quarnet
