// What changed between the text a page holds and the editor's text, and whether the change stays
// inside declaration blocks the page can take one by one.

#include "css/CSSTextDifference.hpp"

#include "css/CharacterClasses.hpp"

#include <algorithm>
#include <vector>

namespace quarnet {

namespace {

std::u16string_view part(std::u16string_view text, std::int64_t from, std::int64_t to) {
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::u16string_view bodyOf(std::u16string_view text, TextRange body) {
    return part(text, body.location, body.end());
}

constexpr bool isParserLineBreak(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u'\f';
}

constexpr bool isIdentifierUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_' || unit >= 0x80;
}

// Units a url() without quotes cannot hold: the parser turns it into a bad url, which the scan
// does not know of.
constexpr bool breaksUnquotedURL(char16_t unit) {
    return unit == u'"' || unit == u'\'' || unit == u'(' || unit == u'\\' || unit <= 0x08 ||
           unit == 0x0B || (unit >= 0x0E && unit <= 0x1F) || unit == 0x7F;
}

// Whether the name just before an opening parenthesis at `open` is url, in any case.
bool opensURL(std::u16string_view text, std::size_t open) {
    std::size_t start = open;
    while (start > 0 && isIdentifierUnit(text[start - 1])) {
        --start;
    }
    return detail::equalsIgnoringAsciiCase(text.substr(start, open - start), u"url");
}

// The index just past a url() whose contents start at `from` and hold no quote, or none when
// the parser would read it otherwise than the scan.
std::optional<std::size_t> afterUnquotedURL(std::u16string_view text, std::size_t from) {
    std::size_t index = from;
    while (index < text.size() && detail::isWhiteSpace(text[index])) {
        ++index;
    }
    bool spaceSeen = false;
    for (; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u')') {
            return index + 1;
        }
        if (breaksUnquotedURL(unit) || spaceSeen) {
            return std::nullopt;
        }
        if (detail::isWhiteSpace(unit)) {
            spaceSeen = true;
        } else if (unit == u'/' && index + 1 < text.size() && text[index + 1] == u'*') {
            return std::nullopt; // a comment to the scan, part of the address to the parser
        }
    }
    return std::nullopt;
}

// The index just past a string whose contents start at `from`, or none when it is broken by a
// line end or left open.
std::optional<std::size_t> afterString(std::u16string_view text, std::size_t from, char16_t quote) {
    for (std::size_t index = from; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == quote) {
            return index + 1;
        }
        if (isParserLineBreak(unit)) {
            return std::nullopt;
        }
        if (unit == u'\\') {
            // An escaped line break continues the string, CR LF as one.
            ++index;
            if (index < text.size() && text[index] == u'\r' && index + 1 < text.size() &&
                text[index + 1] == u'\n') {
                ++index;
            }
        }
    }
    return std::nullopt;
}

} // namespace

bool isPlainDeclarationBlock(std::u16string_view body) {
    std::vector<char16_t> open;
    std::size_t index = 0;
    while (index < body.size()) {
        const char16_t unit = body[index];
        switch (unit) {
        case u'/':
            if (index + 1 < body.size() && body[index + 1] == u'*') {
                const std::size_t close = body.find(u"*/", index + 2);
                if (close == std::u16string_view::npos) {
                    return false;
                }
                index = close + 2;
                continue;
            }
            break;
        case u'"':
        case u'\'': {
            const auto end = afterString(body, index + 1, unit);
            if (!end) {
                return false;
            }
            index = *end;
            continue;
        }
        case u'\\':
        case u'{':
        case u'}':
            return false;
        case u'(':
            if (opensURL(body, index)) {
                std::size_t next = index + 1;
                while (next < body.size() && detail::isWhiteSpace(body[next])) {
                    ++next;
                }
                if (next < body.size() && body[next] != u'"' && body[next] != u'\'') {
                    const auto end = afterUnquotedURL(body, index + 1);
                    if (!end) {
                        return false;
                    }
                    index = *end;
                    continue;
                }
            }
            open.push_back(u'(');
            break;
        case u'[':
            open.push_back(u'[');
            break;
        case u')':
        case u']':
            if (open.empty() || open.back() != (unit == u')' ? u'(' : u'[')) {
                return false;
            }
            open.pop_back();
            break;
        default:
            break;
        }
        ++index;
    }
    return open.empty();
}

CSSTextDifference difference(std::u16string_view earlier, const CSSRuleTable& earlierRules,
                             std::u16string_view later, const CSSRuleTable& laterRules) {
    const std::size_t shorter = std::min(earlier.size(), later.size());
    auto prefix = static_cast<std::size_t>(
        std::mismatch(earlier.begin(), earlier.begin() + static_cast<std::ptrdiff_t>(shorter),
                      later.begin())
            .first -
        earlier.begin());
    if (prefix == earlier.size() && prefix == later.size()) {
        return {{}, std::vector<std::size_t>()};
    }
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           earlier[earlier.size() - 1 - suffix] == later[later.size() - 1 - suffix]) {
        ++suffix;
    }
    // A splice never ends between the two halves of a surrogate pair: its text travels as
    // UTF-8, where half a pair has no place.
    const auto isHighSurrogate = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto isLowSurrogate = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    if (prefix > 0 && isHighSurrogate(earlier[prefix - 1])) {
        --prefix;
    }
    if (suffix > 0 && isLowSurrogate(earlier[earlier.size() - suffix])) {
        --suffix;
    }
    const auto from = static_cast<std::int64_t>(prefix);
    const auto earlierEnd = static_cast<std::int64_t>(earlier.size() - suffix);
    const auto laterEnd = static_cast<std::int64_t>(later.size() - suffix);

    CSSTextDifference general;
    general.splices.push_back(
        {TextRange{from, earlierEnd - from}, std::u16string(part(later, from, laterEnd))});
    const std::size_t count = earlierRules.size();
    if (count != laterRules.size() || count == 0) {
        return general;
    }

    // The rules whose bodies the change starts and ends in. Bodies never overlap and come in
    // text order, so the first one reaching the change is found by bisection.
    const std::size_t firstIndex = earlierRules.firstBodyEndingFrom(from);
    if (firstIndex == count || earlierRules.body(firstIndex).location > from) {
        return general;
    }
    std::size_t lastIndex = firstIndex;
    while (earlierRules.body(lastIndex).end() < earlierEnd && lastIndex + 1 < count) {
        ++lastIndex;
    }
    const TextRange lastBody = earlierRules.body(lastIndex);
    if (lastBody.location > earlierEnd || lastBody.end() < earlierEnd) {
        return general;
    }
    if (laterRules.body(firstIndex).location != earlierRules.body(firstIndex).location ||
        laterRules.body(lastIndex).end() - laterEnd != lastBody.end() - earlierEnd) {
        return general;
    }

    CSSTextDifference declarations{{}, std::vector<std::size_t>()};
    for (std::size_t index = firstIndex; index <= lastIndex; ++index) {
        const TextRange before = earlierRules.body(index);
        const TextRange after = laterRules.body(index);
        if (earlierRules.selector(index, earlier) != laterRules.selector(index, later) ||
            earlierRules.context(index) != laterRules.context(index)) {
            return general;
        }
        // Between two changed bodies, everything (the closing brace, the next selector and
        // whatever stands between) must be as it was.
        if (index < lastIndex &&
            part(earlier, before.end(), earlierRules.body(index + 1).location) !=
                part(later, after.end(), laterRules.body(index + 1).location)) {
            return general;
        }
        const std::u16string_view oldBody = bodyOf(earlier, before);
        const std::u16string_view newBody = bodyOf(later, after);
        if (oldBody == newBody) {
            continue;
        }
        if (!isPlainDeclarationBlock(oldBody) || !isPlainDeclarationBlock(newBody)) {
            return general;
        }
        declarations.splices.push_back({before, std::u16string(newBody)});
        declarations.rules->push_back(index);
    }
    return declarations;
}

std::optional<std::u16string> spliced(std::u16string_view earlier,
                                      const std::vector<TextSplice>& splices) {
    std::u16string result;
    std::int64_t copied = 0;
    const auto size = static_cast<std::int64_t>(earlier.size());
    for (const TextSplice& splice : splices) {
        if (splice.replaced.location < copied || splice.replaced.length < 0 ||
            splice.replaced.end() > size) {
            return std::nullopt;
        }
        result.append(part(earlier, copied, splice.replaced.location));
        result.append(splice.text);
        copied = splice.replaced.end();
    }
    result.append(part(earlier, copied, size));
    return result;
}

} // namespace quarnet
