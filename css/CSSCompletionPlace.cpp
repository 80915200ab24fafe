// Finding what the caret is in for completion: one forward walk from a known-safe position to
// the caret, tracking comments, strings, parentheses and the kind of each open block.

#include "css/CSSCompletionPlace.hpp"

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"
#include "css/DelimiterScanner.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace quarnet::CSSCompletion {

namespace {

// What an open block holds.
enum class Block : std::uint8_t { rules, declarations };

// At-rules whose blocks hold rules rather than declarations.
constexpr std::array<std::u16string_view, 10> ruleHoldingAtRules = {
    u"media",          u"supports", u"layer",         u"container", u"scope",
    u"starting-style", u"document", u"-moz-document", u"keyframes", u"-webkit-keyframes",
};

[[nodiscard]] constexpr bool isDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

[[nodiscard]] constexpr bool endsString(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u'\f';
}

// A property name as declarations spell it: an identifier, or a custom property.
[[nodiscard]] bool isPropertyName(std::u16string_view name) {
    // "--" on its own is refused, and what follows the hyphens is free of the first-character rule
    // below, so "--1" passes.
    if (name.starts_with(u"--")) {
        return name.size() > 2 && std::all_of(name.begin(), name.end(), detail::isNameUnit);
    }
    // One leading hyphen is passed over, as in "-webkit-mask". The rest must then start with
    // neither a digit nor another hyphen, so "-", "-1a" and "1a" all fail.
    std::u16string_view rest = name;
    if (!rest.empty() && rest.front() == u'-') {
        rest.remove_prefix(1);
    }
    return !rest.empty() && !isDigit(rest.front()) && rest.front() != u'-' &&
           std::all_of(rest.begin(), rest.end(), detail::isNameUnit);
}

// Custom properties are case-sensitive in CSS and keep their spelling; other names are matched in
// lower case.
[[nodiscard]] std::u16string lowerCaseProperty(std::u16string name) {
    if (!name.starts_with(u"--")) {
        std::transform(name.begin(), name.end(), name.begin(), detail::asciiLower);
    }
    return name;
}

// Decides from the text before a "{" what the block holds. `prelude` still has its comments and
// white space, which is why it is stripped before its first character is tested.
[[nodiscard]] Block blockOpenedBy(std::u16string_view prelude, Block enclosing) {
    if (enclosing == Block::declarations) {
        // Nested rules and nested conditional rules hold declarations directly.
        return Block::declarations;
    }
    const std::u16string stripped = CSSDocument::stripComments(prelude);
    if (!stripped.starts_with(u'@')) {
        return Block::declarations;
    }
    // The name ends at the first unit that cannot belong to one, so "@Media(width)" gives "media".
    // An at-rule missing from the list, such as @font-face, opens a block of declarations.
    std::size_t end = 1;
    while (end < stripped.size() && detail::isNameUnit(stripped[end])) {
        ++end;
    }
    std::u16string name = stripped.substr(1, end - 1);
    std::transform(name.begin(), name.end(), name.begin(), detail::asciiLower);
    const bool holdsRules = std::find(ruleHoldingAtRules.begin(), ruleHoldingAtRules.end(), name) !=
                            ruleHoldingAtRules.end();
    return holdsRules ? Block::rules : Block::declarations;
}

// The walk's state at the caret.
struct Walk {
    // The open blocks, innermost last; empty at the top level.
    std::vector<Block> blocks;
    // The position after the last "{", "}" or ";" outside parentheses and brackets: where the
    // current declaration, selector or prelude begins.
    std::int64_t segmentStart = 0;
    // The first ":" of the segment, which parts a property from its value. Later ones belong to
    // the value and leave it alone.
    std::optional<std::int64_t> colon;
    std::vector<std::int64_t> openParentheses;
    std::int64_t brackets = 0;
};

// Walks from `start` to the caret; none when the caret is inside a comment or a string.
std::optional<Walk> walkTo(std::u16string_view text, std::int64_t caret, ScanStart start) {
    Walk walk;
    // The blocks around the start position were opened before it, so they are put in place here;
    // otherwise the "}" that ends an @media block would find nothing to pop.
    walk.blocks.assign(start.groupingDepth, Block::rules);
    walk.segmentStart = start.position;
    const auto end = static_cast<std::size_t>(caret);
    std::size_t index = static_cast<std::size_t>(start.position);
    while (index < end) {
        const char16_t unit = text[index];
        switch (unit) {
        case u'/':
            if (index + 1 < text.size() && text[index + 1] == u'*') {
                const std::size_t close = text.find(u"*/", index + 2);
                if (close == std::u16string_view::npos || close + 2 > end) {
                    return std::nullopt;
                }
                index = close + 2;
                continue;
            }
            break;
        case u'"':
        case u'\'': {
            std::size_t inside = index + 1;
            // The search runs past the caret to the string's real end, stepping over escaped units
            // so that \" does not close it.
            while (inside < text.size() && text[inside] != unit && !endsString(text[inside])) {
                inside += text[inside] == u'\\' ? 2 : 1;
            }
            // The caret before the closing quote counts as inside: for "ab" in quotes, position 3
            // gives none and 4 goes on. Since `end` is at most the text's size, this also keeps
            // the read of `text[inside]` below within the text.
            if (inside >= end) {
                return std::nullopt;
            }
            // A line break ends an unclosed string and is white space after it.
            index = text[inside] == unit ? inside + 1 : inside;
            continue;
        }
        // An escaped unit is never a delimiter. The index may step past `end` here, which simply
        // ends the loop.
        case u'\\':
            index += 2;
            continue;
        case u'(':
            walk.openParentheses.push_back(static_cast<std::int64_t>(index));
            break;
        case u')':
            if (!walk.openParentheses.empty()) {
                walk.openParentheses.pop_back();
            }
            break;
        case u'[':
            ++walk.brackets;
            break;
        case u']':
            walk.brackets = std::max<std::int64_t>(walk.brackets - 1, 0);
            break;
        default:
            break;
        }
        // Delimiters within parentheses or brackets are ignored, so the ":" and ";" of
        // url(data:image/png;base64,…) neither set the colon nor end the declaration.
        if (walk.openParentheses.empty() && walk.brackets == 0) {
            const auto position = static_cast<std::int64_t>(index);
            if (unit == u'{') {
                const Block enclosing = walk.blocks.empty() ? Block::rules : walk.blocks.back();
                // Needs the old `segmentStart`, so the block must be pushed before the segment is
                // restarted below.
                walk.blocks.push_back(blockOpenedBy(
                    text.substr(static_cast<std::size_t>(walk.segmentStart),
                                static_cast<std::size_t>(position - walk.segmentStart)),
                    enclosing));
            } else if (unit == u'}' && !walk.blocks.empty()) {
                walk.blocks.pop_back();
            }
            if (unit == u'{' || unit == u'}' || unit == u';') {
                walk.segmentStart = position + 1;
                walk.colon.reset();
            } else if (unit == u':' && !walk.colon) {
                walk.colon = position;
            }
        }
        ++index;
    }
    return walk;
}

// Requires 0 <= from <= to: a negative length would turn into a huge count and reach to the end of
// the text.
[[nodiscard]] std::u16string_view slice(std::u16string_view text, std::int64_t from,
                                        std::int64_t to) {
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

[[nodiscard]] bool onlySpaceAndComments(std::u16string_view text) {
    return CSSDocument::stripComments(text).empty();
}

// The name typed inside "var(": the parenthesis opens right after "var".
std::optional<Place> variablePlace(std::u16string_view text, const Walk& walk,
                                   std::int64_t wordStart, std::int64_t caret) {
    // The innermost parenthesis decides, so in "var(--a, var(--b" the second name is completed.
    // The caller has checked that one is open.
    const std::int64_t parenthesis = walk.openParentheses.back();
    // Without a colon there is no value for var() to stand in. The unit before "var" must not be
    // part of a name, which refuses "myvar(", and text between the parenthesis and the word
    // refuses the fallback in "var(--a, b".
    if (!walk.colon || *walk.colon > parenthesis || parenthesis < 3 ||
        !detail::equalsIgnoringAsciiCase(slice(text, parenthesis - 3, parenthesis), u"var") ||
        (parenthesis > 3 && detail::isNameUnit(text[static_cast<std::size_t>(parenthesis - 4)])) ||
        !onlySpaceAndComments(slice(text, parenthesis + 1, wordStart))) {
        return std::nullopt;
    }
    const std::u16string_view word = slice(text, wordStart, caret);
    // The word may be empty, "-", or start with "--"; "-a" and "a" cannot become a custom
    // property's name.
    if (!word.empty() && !std::u16string_view(u"--").starts_with(word.substr(0, 2))) {
        return std::nullopt;
    }
    Place place;
    place.kind = PlaceKind::variableName;
    place.word = {wordStart, caret - wordStart};
    place.typed = std::u16string(word);
    place.property =
        lowerCaseProperty(CSSDocument::stripComments(slice(text, walk.segmentStart, *walk.colon)));
    return place;
}

} // namespace

// The binary search relies on the rules' ends ascending, and finds the first rule that ends after
// the caret; the one before it is the start.
ScanStart scanStart(const std::vector<CSSRule>& rules, std::int64_t caret) {
    const auto after = std::partition_point(
        rules.begin(), rules.end(), [caret](const CSSRule& r) { return r.whole.end() <= caret; });
    if (after == rules.begin()) {
        return {};
    }
    const CSSRule& last = *std::prev(after);
    // The position is just behind the rule but still inside its grouping blocks, even if they
    // close before the caret. In "@media print{a{}} b{" the scan starts at 16 with depth 1, and
    // the "}" there pops that block before "b" is reached.
    return ScanStart{last.whole.end(), last.context.size()};
}

ScanStart scanStart(const CSSRuleTable& rules, std::int64_t caret) {
    // The rules' whole ranges follow one another, so their ends ascend.
    std::size_t low = 0;
    std::size_t high = rules.size();
    // Throughout, rules below `low` end at or before the caret and rules from `high` on end after
    // it.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (rules.whole(middle).end() <= caret) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == 0) {
        return {};
    }
    return ScanStart{rules.whole(low - 1).end(), rules.context(low - 1).size()};
}

// Walks to the caret first, then takes the word before it and sorts it by what precedes it: an
// open parenthesis, no colon yet, or a colon. A caret or start outside the text, or a start behind
// the caret, gives none.
std::optional<Place> placeAt(std::u16string_view text, std::int64_t caret, ScanStart start) {
    if (caret < 0 || caret > std::ssize(text) || start.position < 0 || start.position > caret) {
        return std::nullopt;
    }
    const std::optional<Walk> walk = walkTo(text, caret, start);
    if (!walk || walk->blocks.empty() || walk->blocks.back() != Block::declarations ||
        walk->brackets > 0) {
        return std::nullopt;
    }
    // In "a{col" with the caret at 5 the word starts at 2. It never reaches back beyond the
    // segment.
    std::int64_t wordStart = caret;
    while (wordStart > walk->segmentStart &&
           detail::isNameUnit(text[static_cast<std::size_t>(wordStart - 1)])) {
        --wordStart;
    }
    if (!walk->openParentheses.empty()) {
        // `variablePlace` slices from behind the parenthesis to the word, so the word has to start
        // after it.
        if (walk->openParentheses.back() >= wordStart) {
            return std::nullopt;
        }
        return variablePlace(text, *walk, wordStart, caret);
    }
    const std::u16string_view word = slice(text, wordStart, caret);
    if (!word.empty() && isDigit(word.front())) {
        return std::nullopt; // a number, not a name
    }
    Place place;
    place.word = {wordStart, caret - wordStart};
    place.typed = std::u16string(word);
    if (!walk->colon) {
        if (!onlySpaceAndComments(slice(text, walk->segmentStart, wordStart))) {
            return std::nullopt; // a nested selector, or text that is no declaration
        }
        place.kind = PlaceKind::propertyName;
        return place;
    }
    const std::u16string property =
        CSSDocument::stripComments(slice(text, walk->segmentStart, *walk->colon));
    // Nested selectors have colons too: "&:hover" and ".x:hover" stop here, because "&" and ".x"
    // are no property names.
    if (!isPropertyName(property)) {
        return std::nullopt;
    }
    if (wordStart > *walk->colon + 1) {
        const char16_t before = text[static_cast<std::size_t>(wordStart - 1)];
        // "#" starts a colour, "!" a priority, "." and "@" nothing a keyword completes.
        if (before == u'#' || before == u'!' || before == u'.' || before == u'@' ||
            before == u'\\') {
            return std::nullopt;
        }
    }
    place.kind = PlaceKind::value;
    place.property = lowerCaseProperty(property);
    // True for "border: so", false for "border: 1px so", where "1px" stands before the word.
    place.firstInValue = onlySpaceAndComments(slice(text, *walk->colon + 1, wordStart));
    return place;
}

// Looks at the text before the first colon of each segment and keeps it when it is a custom
// property's name. "--a:1;--b:2;--a:3" gives "--a", "--b".
std::vector<std::u16string> customPropertyNames(std::u16string_view text) {
    static constexpr detail::AsciiClasses classes = detail::delimiterClasses(u"{};:");
    std::vector<std::u16string> names;
    std::set<std::u16string> seen;
    std::size_t segmentStart = 0;
    bool colonSeen = false;
    detail::walkDelimiters(
        text, classes, [](char16_t) { return false; },
        [&](std::size_t at, char16_t unit) {
            if (unit != u':') {
                segmentStart = at + 1;
                colonSeen = false;
                return;
            }
            // Marks the colon as seen and returns at once if one was seen before, so a colon
            // within a value is not taken for the end of a name.
            if (std::exchange(colonSeen, true)) {
                return;
            }
            std::u16string name =
                CSSDocument::stripComments(text.substr(segmentStart, at - segmentStart));
            // `insert` takes its own copy and reports whether the name is new, so the original can
            // be moved into the ordered list afterwards.
            if (name.starts_with(u"--") && isPropertyName(name) && seen.insert(name).second) {
                names.push_back(std::move(name));
            }
        });
    return names;
}

bool isWordUnit(char16_t unit) {
    return detail::isNameUnit(unit);
}

} // namespace quarnet::CSSCompletion
