// Formatting works on the model's own delimiter walk: the braces and semicolons it reports
// are the only places where white space is rewritten, so a formatted text has the same
// rules, selectors, contexts and declarations as the text it came from.

#include "css/CSSFormatting.hpp"

#include "css/CharacterClasses.hpp"
#include "css/DelimiterScanner.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace quarnet::CSSFormatting {

namespace {

// CSS white space. Unicode's is wider: a no-break space, for one, is part of a name in CSS.
[[nodiscard]] constexpr bool isCSSWhiteSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

[[nodiscard]] constexpr bool endsLine(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u'\f';
}

// An odd run of backslashes before the unit escapes it.
[[nodiscard]] bool isEscaped(std::u16string_view text, std::size_t index) {
    std::size_t backslashes = 0;
    while (backslashes < index && text[index - 1 - backslashes] == u'\\') {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

// Line breaks in a run of white space, CR LF counted once.
[[nodiscard]] std::int64_t lineBreaks(std::u16string_view run) {
    std::int64_t count = 0;
    for (std::size_t index = 0; index < run.size(); ++index) {
        if (run[index] == u'\r') {
            ++count;
            if (index + 1 < run.size() && run[index + 1] == u'\n') {
                ++index;
            }
        } else if (endsLine(run[index])) {
            ++count;
        }
    }
    return count;
}

// The line break the text already uses (CR LF, LF or CR), LF when it has none.
[[nodiscard]] std::u16string_view lineBreakOf(std::u16string_view text) {
    const std::size_t at = text.find_first_of(u"\r\n");
    if (at == std::u16string_view::npos || text[at] == u'\n') {
        return u"\n";
    }
    return at + 1 < text.size() && text[at + 1] == u'\n' ? u"\r\n" : u"\r";
}

// At-rules whose blocks hold rules or declarations, which formatting lays out like any other
// block. The blocks of every other at-rule may hold syntax of their own and are kept as they
// are.
constexpr std::array<std::u16string_view, 40> laidOutAtRules = {
    u"media",
    u"supports",
    u"layer",
    u"container",
    u"scope",
    u"starting-style",
    u"document",
    u"font-face",
    u"keyframes",
    u"page",
    u"counter-style",
    u"property",
    u"font-feature-values",
    u"font-palette-values",
    u"viewport",
    u"position-try",
    u"view-transition",
    u"stylistic",
    u"styleset",
    u"character-variant",
    u"swash",
    u"ornaments",
    u"annotation",
    u"historical-forms",
    u"top-left-corner",
    u"top-left",
    u"top-center",
    u"top-right",
    u"top-right-corner",
    u"bottom-left-corner",
    u"bottom-left",
    u"bottom-center",
    u"bottom-right",
    u"bottom-right-corner",
    u"left-top",
    u"left-middle",
    u"left-bottom",
    u"right-top",
    u"right-middle",
    u"right-bottom",
};

constexpr std::array<std::u16string_view, 4> vendorPrefixes = {u"-webkit-", u"-moz-", u"-ms-",
                                                               u"-o-"};

[[nodiscard]] bool isNameUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_' || unit >= 0x80;
}

// A block prelude naming an at-rule formatting does not lay out.
[[nodiscard]] bool isKeptAtRule(std::u16string_view prelude) {
    if (prelude.empty() || prelude.front() != u'@') {
        return false;
    }
    std::u16string name;
    for (std::size_t index = 1; index < prelude.size() && isNameUnit(prelude[index]); ++index) {
        name.push_back(detail::asciiLower(prelude[index]));
    }
    std::u16string_view unprefixed = name;
    for (const std::u16string_view prefix : vendorPrefixes) {
        if (unprefixed.starts_with(prefix)) {
            unprefixed.remove_prefix(prefix.size());
            break;
        }
    }
    return std::find(laidOutAtRules.begin(), laidOutAtRules.end(), unprefixed) ==
           laidOutAtRules.end();
}

// Index of the first colon of a segment outside comments, strings and brackets, or notFound.
[[nodiscard]] std::size_t firstColon(std::u16string_view segment) {
    std::size_t colon = detail::notFound;
    detail::walkDelimiters(segment, detail::colonDelimiters,
                           [&](std::size_t at, char16_t) { colon = std::min(colon, at); });
    return colon;
}

// A custom property whose value holds a block: "--name: { … }".
[[nodiscard]] bool isCustomPropertyPrelude(std::u16string_view prelude) {
    return prelude.starts_with(u"--") && firstColon(prelude) != detail::notFound;
}

constexpr detail::AsciiClasses whiteSpaceTargets = detail::delimiterClasses(u" \t\n\r\f");

class Formatter {
public:
    explicit Formatter(std::u16string_view text)
        : text(text), lineBreak(lineBreakOf(text)), unit(indentationUnit(text)) {
        result.text.reserve(text.size() + text.size() / 4 + 16);
    }

    Formatted run() {
        std::size_t start = 0;
        if (!text.empty() && text.front() == 0xFEFF) {
            keep(0, 1); // a byte order mark stays first
            start = 1;
        }
        segmentStart = start;
        detail::walkDelimiters(text.substr(start), detail::blockDelimiters,
                               [this, start](std::size_t at, char16_t delimiter) {
                                   onDelimiter(start + at, delimiter);
                               });
        finish();
        return std::move(result);
    }

private:
    // What the formatted text last received, which decides where the next item goes.
    enum class Last {
        nothing,
        openingBrace,
        semicolon,
        closingBrace,
        // A comment on the line of what came before it.
        trailingComment,
        // A comment that begins a line; what follows it on its original line stays there.
        headingComment,
        item,
    };

    // A stretch kept as it is, white space included, from `start` to a brace or semicolon
    // still to come: a custom property's value with blocks in it, or a whole at-rule block
    // that formatting does not lay out.
    struct Verbatim {
        enum class Kind { declaration, block };
        std::size_t start = 0;
        std::int64_t breaksBefore = 0;
        std::int64_t openBraces = 1;
        Kind kind = Kind::block;
    };

    struct Leading {
        std::size_t itemStart;
        std::int64_t breaksBefore;
    };

    void onDelimiter(std::size_t at, char16_t delimiter) {
        if (verbatim) {
            continueVerbatim(at, delimiter);
            return;
        }
        const Leading leading = writeLeading(segmentStart, at);
        const std::size_t itemEnd = trimmedEnd(leading.itemStart, at);
        const std::u16string_view item =
            text.substr(leading.itemStart, itemEnd - leading.itemStart);
        const std::u16string_view body = text.substr(segmentStart, at - segmentStart);
        segmentStart = at + 1;
        switch (delimiter) {
        case u'{':
            if (isKeptAtRule(item) || isCustomPropertyPrelude(item)) {
                verbatim = Verbatim{leading.itemStart, leading.breaksBefore, 1,
                                    item.front() == u'@' ? Verbatim::Kind::block
                                                         : Verbatim::Kind::declaration};
                return;
            }
            if (!item.empty()) {
                writeItem(leading.itemStart, itemEnd, leading.breaksBefore, detail::notFound);
                write(u" ");
            } else {
                placeItem(leading.breaksBefore);
            }
            keep(at, 1);
            ++depth;
            last = Last::openingBrace;
            return;
        case u';':
            if (!item.empty()) {
                writeItem(leading.itemStart, itemEnd, leading.breaksBefore,
                          spaceAfterColon(leading.itemStart, item));
            }
            keep(at, 1);
            last = Last::semicolon;
            return;
        default:
            if (!item.empty()) {
                writeItem(leading.itemStart, itemEnd, leading.breaksBefore,
                          spaceAfterColon(leading.itemStart, item));
            }
            closeBlock(at, lineBreaks(body) > 0);
            return;
        }
    }

    void continueVerbatim(std::size_t at, char16_t delimiter) {
        Verbatim& kept = *verbatim;
        if (delimiter == u'{') {
            ++kept.openBraces;
            return;
        }
        if (delimiter == u'}' && kept.openBraces > 0) {
            --kept.openBraces;
            if (kept.openBraces == 0 && kept.kind == Verbatim::Kind::block) {
                writeItem(kept.start, at + 1, kept.breaksBefore, detail::notFound);
                last = Last::closingBrace;
                endVerbatim(at);
            }
            return;
        }
        if (kept.kind != Verbatim::Kind::declaration || kept.openBraces > 0) {
            return;
        }
        // The declaration ends at its semicolon or with the block around it.
        writeItem(kept.start, trimmedEnd(kept.start, at), kept.breaksBefore, detail::notFound);
        endVerbatim(at);
        if (delimiter == u';') {
            keep(at, 1);
            last = Last::semicolon;
        } else {
            closeBlock(at, true);
        }
    }

    void endVerbatim(std::size_t at) {
        verbatim.reset();
        segmentStart = at + 1;
    }

    void closeBlock(std::size_t at, bool bodyHadLineBreak) {
        depth = std::max<std::int64_t>(depth - 1, 0);
        // An empty block stays on its line unless it was written over two.
        if (last != Last::openingBrace || bodyHadLineBreak) {
            newLine(0);
        }
        keep(at, 1);
        last = Last::closingBrace;
    }

    // The text after the last delimiter: what is left open (a comment, a string, a block of
    // a kept at-rule) runs to the end of the text.
    void finish() {
        std::size_t end = text.size();
        if (verbatim) {
            writeItem(verbatim->start, safeEnd(verbatim->start), verbatim->breaksBefore,
                      detail::notFound);
            verbatim.reset();
        } else {
            const Leading leading = writeLeading(segmentStart, end);
            if (leading.itemStart < end) {
                writeItem(leading.itemStart, safeEnd(leading.itemStart), leading.breaksBefore,
                          detail::notFound);
            }
        }
        // The text ends with a line break when it ended with one.
        const std::size_t keptEnd =
            result.kept.empty()
                ? 0
                : static_cast<std::size_t>(result.kept.back().original + result.kept.back().length);
        if (lineBreaks(text.substr(std::min(keptEnd, end))) > 0) {
            write(lineBreak);
        }
    }

    // Writes the comments before a segment's item and answers where the item starts.
    Leading writeLeading(std::size_t from, std::size_t to) {
        std::size_t index = from;
        std::int64_t breaks = 0;
        while (true) {
            const std::size_t run = index;
            while (index < to && isCSSWhiteSpace(text[index])) {
                ++index;
            }
            breaks += lineBreaks(text.substr(run, index - run));
            if (index + 1 < to && text[index] == u'/' && text[index + 1] == u'*') {
                std::size_t end = detail::commentEnd(text.data(), to, index + 2);
                if (end == detail::notFound) {
                    end = to;
                }
                writeComment(index, end, breaks);
                breaks = 0;
                index = end;
                continue;
            }
            return {index, breaks};
        }
    }

    void writeComment(std::size_t start, std::size_t end, std::int64_t breaksBefore) {
        const bool trailing =
            breaksBefore == 0 && (last == Last::openingBrace || last == Last::semicolon ||
                                  last == Last::closingBrace || last == Last::trailingComment);
        if (trailing || (breaksBefore == 0 && last == Last::headingComment)) {
            write(u" ");
        } else {
            newLine(breaksBefore);
        }
        keep(start, end - start);
        last = trailing ? Last::trailingComment : Last::headingComment;
    }

    // An item starts a line of its own, unless a comment that begins its line was before it
    // on its original line.
    void placeItem(std::int64_t breaksBefore) {
        if (last == Last::headingComment && breaksBefore == 0) {
            write(u" ");
        } else {
            newLine(breaksBefore);
        }
    }

    void writeItem(std::size_t start, std::size_t end, std::int64_t breaksBefore,
                   std::size_t spaceAt) {
        placeItem(breaksBefore);
        if (spaceAt > start && spaceAt < end) {
            keep(start, spaceAt - start);
            write(u" ");
            keep(spaceAt, end - spaceAt);
        } else {
            keep(start, end - start);
        }
        last = Last::item;
    }

    // Where a declaration gets a space after its colon: "color:red" reads "color: red".
    // Custom properties keep their value as written, and at-rule statements are no
    // declarations.
    [[nodiscard]] std::size_t spaceAfterColon(std::size_t start, std::u16string_view item) const {
        if (depth == 0 || item.front() == u'@' || item.starts_with(u"--")) {
            return detail::notFound;
        }
        const std::size_t colon = firstColon(item);
        if (colon == detail::notFound || colon + 1 >= item.size() ||
            isCSSWhiteSpace(item[colon + 1])) {
            return detail::notFound;
        }
        return start + colon + 1;
    }

    // The end of an item before the white space that follows it. An escaped white-space unit
    // belongs to the item.
    [[nodiscard]] std::size_t trimmedEnd(std::size_t start, std::size_t end) const {
        while (end > start && isCSSWhiteSpace(text[end - 1]) && !isEscaped(text, end - 1)) {
            --end;
        }
        return end;
    }

    // The end of the last item of the text: its trailing white space is trimmed only when the
    // scan reads it outside strings, comments and brackets.
    [[nodiscard]] std::size_t safeEnd(std::size_t start) const {
        const std::size_t end = text.size();
        if (end == start || !isCSSWhiteSpace(text[end - 1])) {
            return end;
        }
        bool outside = false;
        detail::walkDelimiters(text.substr(start), whiteSpaceTargets,
                               [&](std::size_t at, char16_t) { outside = start + at == end - 1; });
        return outside ? trimmedEnd(start, end) : end;
    }

    void newLine(std::int64_t breaksBefore) {
        if (last == Last::nothing) {
            return; // the first item starts the text
        }
        write(lineBreak);
        if (breaksBefore >= 2) {
            write(lineBreak); // one blank line stands for any number
        }
        for (std::int64_t level = 0; level < depth; ++level) {
            write(unit);
        }
    }

    void keep(std::size_t from, std::size_t length) {
        if (length == 0) {
            return;
        }
        const auto original = static_cast<std::int64_t>(from);
        const auto formatted = static_cast<std::int64_t>(result.text.size());
        const auto size = static_cast<std::int64_t>(length);
        if (!result.kept.empty() &&
            result.kept.back().original + result.kept.back().length == original &&
            result.kept.back().formatted + result.kept.back().length == formatted) {
            result.kept.back().length += size;
        } else {
            result.kept.push_back({original, formatted, size});
        }
        result.text.append(text.substr(from, length));
    }

    void write(std::u16string_view written) { result.text.append(written); }

    std::u16string_view text;
    std::u16string_view lineBreak;
    std::u16string unit;
    Formatted result;
    std::int64_t depth = 0;
    std::size_t segmentStart = 0;
    Last last = Last::nothing;
    std::optional<Verbatim> verbatim;
};

} // namespace

std::int64_t Formatted::formattedPosition(std::int64_t original) const {
    const auto after = std::upper_bound(
        kept.begin(), kept.end(), original,
        [](std::int64_t position, const KeptSpan& span) { return position < span.original; });
    if (after != kept.begin()) {
        const KeptSpan& span = *(after - 1);
        if (original < span.original + span.length) {
            return span.formatted + (original - span.original);
        }
    }
    return after == kept.end() ? static_cast<std::int64_t>(text.size()) : after->formatted;
}

Formatted format(std::u16string_view text) {
    return Formatter(text).run();
}

std::u16string indentationUnit(std::u16string_view text) {
    // Votes by indentation: one to eight spaces, or one or two tabs.
    std::array<int, 8> spaces{};
    std::array<int, 2> tabs{};
    int votes = 0;
    std::int64_t depth = 0;
    detail::walkDelimiters(text, detail::blockDelimiters, [&](std::size_t at, char16_t unit) {
        if (unit == u'{') {
            ++depth;
        } else if (unit == u'}') {
            depth = std::max<std::int64_t>(depth - 1, 0);
        }
        if (depth != 1 || votes >= 256) {
            return;
        }
        // The next line that starts after the delimiter is one block deep.
        std::size_t next = at + 1;
        while (next < text.size() && isCSSWhiteSpace(text[next])) {
            ++next;
        }
        if (next >= text.size() || text[next] == u'}') {
            return;
        }
        std::size_t lineStart = next;
        while (lineStart > at + 1 && !endsLine(text[lineStart - 1])) {
            --lineStart;
        }
        if (lineStart == at + 1) {
            return; // on the delimiter's own line
        }
        const std::u16string_view indent = text.substr(lineStart, next - lineStart);
        const bool allSpaces = indent.find_first_not_of(u' ') == std::u16string_view::npos;
        const bool allTabs = indent.find_first_not_of(u'\t') == std::u16string_view::npos;
        if (indent.empty() || (!allSpaces && !allTabs)) {
            return;
        }
        if (allSpaces && indent.size() <= spaces.size()) {
            ++spaces[indent.size() - 1];
            ++votes;
        } else if (allTabs && indent.size() <= tabs.size()) {
            ++tabs[indent.size() - 1];
            ++votes;
        }
    });
    if (votes == 0) {
        return u"  ";
    }
    const auto mostSpaces = std::max_element(spaces.begin(), spaces.end());
    const auto mostTabs = std::max_element(tabs.begin(), tabs.end());
    if (*mostTabs > *mostSpaces) {
        return std::u16string(static_cast<std::size_t>(mostTabs - tabs.begin() + 1), u'\t');
    }
    return std::u16string(static_cast<std::size_t>(mostSpaces - spaces.begin() + 1), u' ');
}

std::int64_t longestLine(std::u16string_view text) {
    std::int64_t longest = 0;
    std::int64_t current = 0;
    for (const char16_t unit : text) {
        if (unit == u'\n' || unit == u'\r') {
            longest = std::max(longest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    return std::max(longest, current);
}

bool looksMinified(std::u16string_view text) {
    if (longestLine(text) <= minifiedLineLength) {
        return false;
    }
    // Formatting a minified text makes a line of every rule and declaration.
    constexpr std::ptrdiff_t newLines = 10;
    const auto lines = [](std::u16string_view lines) {
        return std::count(lines.begin(), lines.end(), u'\n') +
               std::count(lines.begin(), lines.end(), u'\r');
    };
    return lines(format(text).text) >= lines(text) + newLines;
}

} // namespace quarnet::CSSFormatting
