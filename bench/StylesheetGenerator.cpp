/*
 * Produces repeatable CSS text of at least the requested number of bytes. Top-level items are
 * drawn at random and appended whole until the size is reached, then a fixed closing rule follows.
 * The choices come from one generator in sequence, so adding, dropping or reordering a draw can
 * change the text after it.
 */
#include "StylesheetGenerator.hpp"

#include <array>
#include <random>
#include <string_view>

namespace quarnet::bench {

namespace {

constexpr std::array<std::string_view, 12> properties = {
    "color",         "background", "margin-top", "padding", "font-size",  "line-height",
    "border-radius", "display",    "width",      "gap",     "box-shadow", "--ts-accent",
};

constexpr std::array<std::string_view, 12> values = {
    "#3b5bdb",
    "rgba(0, 0, 0, .08)",
    "calc(var(--ts-unit) * 2)",
    ".375rem .75rem",
    "clamp(16px, 2vw, 32px)",
    "1.5",
    "var(--ts-radius) !important",
    "inline-flex",
    "100%",
    "1rem",
    "0 1px 2px rgba(0, 0, 0, .08), 0 2px 8px rgba(0, 0, 0, .06)",
    "url(\"data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg'>{}</svg>\")",
};

class Writer {
public:
    explicit Writer(std::size_t target) : target(target) { text.reserve(target + 4096); }

    // The size is checked between items, so the text overshoots by the rest of the last item plus
    // the closing rule; a target of 0 gives that rule alone. The text is moved out, so call this
    // once.
    std::string finish() {
        while (text.size() < target) {
            topLevelItem();
        }
        text += "\n.ts-last-rule {\n  color: red;\n  margin-top: 4px;\n  font-size: 20px;\n}\n";
        return std::move(text);
    }

private:
    void topLevelItem() {
        // Both ends count: 5 to 9 give a plain rule, half of the draws, and each other kind gets a
        // tenth.
        switch (between(0, 9)) {
        case 0:
            text += "\n/* Section ";
            text += std::to_string(section++);
            text += ": { braces } and ; in a comment */\n";
            break;
        case 1:
            group("@media (min-width: " + std::to_string(between(3, 12) * 100) + "px)", 0);
            break;
        case 2:
            group("@layer components", 0);
            break;
        case 3:
            text += "@font-face {\n  font-family: \"Tessera\";\n  src: url(\"t.woff2\") "
                    "format(\"woff2\");\n}\n";
            break;
        case 4:
            // The number moves on only with a section comment, so two of these without one between
            // them share a name.
            text += "@keyframes spin-" + std::to_string(section) +
                    " {\n  from { transform: rotate(0deg); }\n  to { transform: rotate(360deg); "
                    "}\n}\n";
            break;
        default:
            rule("", true);
            break;
        }
    }

    void group(const std::string& prelude, int depth) {
        text += prelude + " {\n";
        const int rules = between(3, 12);
        for (int index = 0; index < rules; ++index) {
            // At most one nested group, one level deep, takes the place of the middle rule: with 5
            // rules that is index 2, one time in three.
            if (depth == 0 && index == rules / 2 && between(0, 2) == 0) {
                text += "  ";
                group("@supports (display: grid)", depth + 1);
            } else {
                rule("  ", false);
            }
        }
        text += "}\n";
    }

    void rule(std::string_view indent, bool mayNest) {
        text += indent;
        selector();
        text += " {\n";
        const int count = between(2, 7);
        for (int index = 0; index < count; ++index) {
            text += indent;
            text += "  ";
            // Property and value are drawn independently, so a pair may make no sense and a
            // property may repeat within a rule.
            text += properties[between(0, properties.size() - 1)];
            text += ": ";
            text += values[between(0, values.size() - 1)];
            text += ";\n";
        }
        if (between(0, 15) == 0) {
            text += indent;
            text += "  content: \"→ 続きを読む { ; } 😀\";\n";
        }
        if (mayNest && between(0, 20) == 0) {
            text += "  &:hover { color: blue; }\n";
        }
        text += indent;
        text += "}\n";
    }

    void selector() {
        // A small pool, so that the same selectors recur across breakpoints and layers.
        const int name = between(0, 400);
        // The number fixes the shape, so an equal number gives an identical selector: 7 % 5 is 2,
        // hence `.nav-7` each time.
        switch (name % 5) {
        case 0:
            text += ".ts-btn-" + std::to_string(name);
            break;
        case 1:
            text += ".card-" + std::to_string(name) + " > .card-header";
            break;
        case 2:
            text += ".nav-" + std::to_string(name) + ":is(:hover, :focus-visible)";
            break;
        case 3:
            text += "a[href^=\"http\"][data-id=\"" + std::to_string(name) + "\"]::after";
            break;
        default:
            text += ".ラベル-" + std::to_string(name) + ",\n.u-" + std::to_string(name);
            break;
        }
    }

    int between(std::size_t low, std::size_t high) {
        return static_cast<int>(std::uniform_int_distribution<std::size_t>(low, high)(random));
    }

    std::size_t target;
    std::string text;
    // The seed is fixed, but how the distribution maps its numbers is left to the standard
    // library, so the text can differ between implementations.
    std::mt19937 random{7};
    int section = 0;
};

} // namespace

std::string generatedStylesheet(std::size_t bytes) {
    return Writer(bytes).finish();
}

} // namespace quarnet::bench
