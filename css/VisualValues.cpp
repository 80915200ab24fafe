/*
 * Supplies the fixed lists of units, properties and colours, and takes single-number CSS values
 * apart to read or change their unit. ScalarMatcher splits a value into number, unit and priority;
 * scalar wraps it, and the functions that rewrite values build their result from those parts.
 * Values that do not match are returned as written or answered with none. The lists are built on
 * first use and then shared by reference.
 */
#include "css/VisualValues.hpp"

#include "css/CharacterClasses.hpp"

#include <algorithm>

namespace quarnet::VisualValues {

namespace {

constexpr bool isDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

// Accepts any mix of letters and "%", known unit or not; callers check the unit against units()
// where it matters.
constexpr bool isUnitCharacter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'%';
}

// Compares exactly, unlike unitIndex: "PX" is not a member here, so a rewritten value gets only
// the spellings in units().
bool isMember(std::u16string_view unit) {
    const std::vector<std::u16string>& all = units();
    return std::find(all.begin(), all.end(), unit) != all.end();
}

// Matches the whole value against
//   ^\s*([+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)([a-zA-Z%]*)
//   (\s*!\s*[iI][mM][pP][oO][rR][tT][aA][nN][tT])?\s*$
// Every part is greedy and no shorter choice could let a later part match, so one forward
// pass decides.
class ScalarMatcher {
public:
    // Keeps only a view, so the value must outlive the matcher.
    explicit ScalarMatcher(std::u16string_view value) : text(value) {}

    // Works once per matcher, since the position is not reset. " -1.5em !important " gives "-1.5",
    // "em" and " !important"; the outer white space is dropped.
    std::optional<Scalar> match() {
        skipWhiteSpace();
        const std::size_t numberStart = position;
        if (!number()) {
            return std::nullopt;
        }
        const std::size_t unitStart = position;
        while (position < text.size() && isUnitCharacter(text[position])) {
            ++position;
        }
        const std::size_t priorityStart = position;
        if (!priority()) {
            // A failed attempt may already have passed white space or "!"; going back keeps that
            // out of the priority part.
            position = priorityStart;
        }
        const std::size_t priorityEnd = position;
        skipWhiteSpace();
        // Anything left over rejects the whole value, as with "1px 2px".
        if (position != text.size()) {
            return std::nullopt;
        }
        return Scalar{std::u16string(text.substr(numberStart, unitStart - numberStart)),
                      std::u16string(text.substr(unitStart, priorityStart - unitStart)),
                      std::u16string(text.substr(priorityStart, priorityEnd - priorityStart))};
    }

private:
    void skipWhiteSpace() {
        while (position < text.size() && detail::isWhiteSpace(text[position])) {
            ++position;
        }
    }

    // Returns how many digits were passed, so that callers can tell when there were none.
    std::size_t digits() {
        const std::size_t start = position;
        while (position < text.size() && isDigit(text[position])) {
            ++position;
        }
        return position - start;
    }

    bool accept(char16_t unit) {
        if (position < text.size() && text[position] == unit) {
            ++position;
            return true;
        }
        return false;
    }

    // Accepts "5", "5." and ".5" but not a lone ".". On failure the position is not restored,
    // which is fine because match gives up then.
    bool number() {
        if (!accept(u'+')) {
            accept(u'-');
        }
        if (digits() > 0) {
            if (accept(u'.')) {
                digits();
            }
        } else if (!accept(u'.') || digits() == 0) {
            return false;
        }
        const std::size_t exponentStart = position;
        if (accept(u'e') || accept(u'E')) {
            if (!accept(u'+')) {
                accept(u'-');
            }
            if (digits() == 0) {
                // Without digits the "e" belongs to the unit: "1em" is 1 and "em", while "1e3px"
                // is "1e3" and "px".
                position = exponentStart;
            }
        }
        return true;
    }

    bool priority() {
        skipWhiteSpace();
        if (!accept(u'!')) {
            return false;
        }
        skipWhiteSpace();
        constexpr std::u16string_view flag = u"important";
        // The position never exceeds the size, so the subtraction cannot wrap around.
        if (text.size() - position < flag.size() ||
            !detail::equalsIgnoringAsciiCase(text.substr(position, flag.size()), flag)) {
            return false;
        }
        position += flag.size();
        return true;
    }

    std::u16string_view text;
    std::size_t position = 0;
};

} // namespace

// The order matters to callers of unitIndex, which returns positions in this list: "px" is 0, "%"
// is 1.
const std::vector<std::u16string>& units() {
    static const std::vector<std::u16string> all = {
        u"px",   u"%",    u"em",  u"rem", u"ex",  u"ch",  u"lh",  u"rlh", u"vw", u"vh",
        u"vmin", u"vmax", u"svw", u"svh", u"lvw", u"lvh", u"dvw", u"dvh", u"vi", u"vb",
        u"cqw",  u"cqh",  u"pt",  u"pc",  u"mm",  u"cm",  u"in",  u"Q",   u"",
    };
    return all;
}

// Being a set, it iterates in sorted order, not in the order written here.
const std::set<std::u16string>& dimensionProperties() {
    static const std::set<std::u16string> all = {
        u"font-size",    u"line-height",   u"letter-spacing", u"width",
        u"height",       u"min-width",     u"max-width",      u"min-height",
        u"max-height",   u"margin-top",    u"margin-right",   u"margin-bottom",
        u"margin-left",  u"padding-top",   u"padding-right",  u"padding-bottom",
        u"padding-left", u"top",           u"right",          u"bottom",
        u"left",         u"border-radius", u"border-width",
    };
    return all;
}

const std::vector<NamedSwatch>& namedSwatches() {
    static const std::vector<NamedSwatch> all = {
        {u"white", 0xFFFFFF},   {u"silver", 0xC0C0C0}, {u"gray", 0x808080},   {u"black", 0x000000},
        {u"maroon", 0x800000},  {u"red", 0xFF0000},    {u"orange", 0xFFA500}, {u"yellow", 0xFFFF00},
        {u"olive", 0x808000},   {u"green", 0x008000},  {u"teal", 0x008080},   {u"lime", 0x00FF00},
        {u"aqua", 0x00FFFF},    {u"blue", 0x0000FF},   {u"navy", 0x000080},   {u"purple", 0x800080},
        {u"fuchsia", 0xFF00FF},
    };
    return all;
}

// Built from namedSwatches, so a swatch has the same index in both lists; the two names added last
// have no swatch.
const std::vector<std::u16string>& colors() {
    static const std::vector<std::u16string> all = [] {
        std::vector<std::u16string> names;
        for (const NamedSwatch& swatch : namedSwatches()) {
            names.push_back(swatch.name);
        }
        names.emplace_back(u"transparent");
        names.emplace_back(u"currentColor");
        return names;
    }();
    return all;
}

std::optional<std::size_t> unitIndex(std::u16string_view unit) {
    const std::vector<std::u16string>& all = units();
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (detail::equalsIgnoringAsciiCase(unit, all[index])) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<Scalar> scalar(std::u16string_view value) {
    return ScalarMatcher(value).match();
}

// Drops the priority along with the unit: "12PX !important" gives "12". A value with an unknown
// unit, such as "12foo", comes back whole.
std::u16string dimensionFieldValue(std::u16string_view value) {
    const std::optional<Scalar> parts = scalar(value);
    if (parts && unitIndex(parts->unit)) {
        return parts->number;
    }
    return std::u16string(value);
}

// Swaps the unit without converting the number: "12px !important" with "em" gives "12em
// !important". The old unit need not be a known one.
std::optional<std::u16string> replacingUnit(std::u16string_view value, std::u16string_view unit) {
    if (!isMember(unit)) {
        return std::nullopt;
    }
    const std::optional<Scalar> parts = scalar(value);
    if (!parts) {
        return std::nullopt;
    }
    return parts->number + std::u16string(unit) + parts->priority;
}

std::u16string applyingPreferredUnit(std::u16string_view value,
                                     const std::optional<std::u16string>& unit) {
    if (!unit || !isMember(*unit)) {
        return std::u16string(value);
    }
    const std::optional<Scalar> parts = scalar(value);
    // A value that already has a unit keeps it, even an unknown one. With "px", "12 !important"
    // becomes "12px !important" and "0" becomes "0px".
    if (!parts || !parts->unit.empty()) {
        return std::u16string(value);
    }
    return parts->number + *unit + parts->priority;
}

} // namespace quarnet::VisualValues
