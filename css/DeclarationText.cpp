#include "css/DeclarationText.hpp"

#include "css/DelimiterScanner.hpp"

namespace quarnet::detail {

namespace {

// Simple lower-case mapping of the letters a property name may plausibly hold: ASCII,
// Latin-1, Latin Extended-A, Greek, Cyrillic and full-width Latin.
char16_t lowerCase(char16_t unit) {
    if (unit >= u'A' && unit <= u'Z') {
        return static_cast<char16_t>(unit + 0x20);
    }
    if (unit < 0xC0) {
        return unit;
    }
    if ((unit <= 0xDE && unit != 0xD7) || (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2) ||
        (unit >= 0x410 && unit <= 0x42F)) {
        return static_cast<char16_t>(unit + 0x20);
    }
    if (unit >= 0x400 && unit <= 0x40F) {
        return static_cast<char16_t>(unit + 0x50);
    }
    if (unit >= 0xFF21 && unit <= 0xFF3A) {
        return static_cast<char16_t>(unit + 0x20);
    }
    if (unit >= 0x100 && unit <= 0x17F && unit != 0x130 && unit != 0x131 && unit != 0x138 &&
        unit != 0x149 && unit != 0x17F) {
        // Pairs are upper/lower by parity, with the parity flipped in 0x139-0x148 and
        // 0x179-0x17E.
        const bool oddUpper = (unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E);
        const bool isUpper = oddUpper ? (unit % 2 == 1) : (unit % 2 == 0);
        if (unit == 0x178) {
            return 0xFF;
        }
        return isUpper ? static_cast<char16_t>(unit + 1) : unit;
    }
    return unit;
}

} // namespace

std::u16string propertyName(std::u16string name) {
    if (name.starts_with(u"--")) {
        return name;
    }
    for (char16_t& unit : name) {
        unit = lowerCase(unit);
    }
    return name;
}

bool isTerminated(std::u16string_view body, const CSSDeclaration& declaration) {
    // A declaration's segment starts in the walk's initial state and holds at most one
    // top-level ";", its last unit.
    bool terminated = false;
    walkDelimiters(body.substr(declaration.range.location, declaration.range.length),
                   semicolonDelimiters, [&](std::size_t, char16_t) { terminated = true; });
    return terminated;
}

} // namespace quarnet::detail
