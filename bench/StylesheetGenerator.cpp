/*
 * Produces two kinds of CSS text for the benchmarks, both from fixed random seeds so that runs
 * measure the same input. Writer appends random top-level items to one growing string until it
 * reaches a target size, with groups and rules calling down to selector for the names. The
 * minified theme works the other way round: its rules are built first, and their length decides
 * how much random font data goes in front of them. Each random draw moves the generator on, so
 * adding, removing or reordering draws changes the text after it.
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

// Paired with properties at random, so many declarations make no sense for their property. The
// data URL holds braces and a semicolon inside its quotes, where they end neither a block nor a
// declaration.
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

    std::string finish() {
        // Size is checked only between whole items, so no block is cut short and the text may pass
        // the target by part of an item.
        while (text.size() < target) {
            topLevelItem();
        }
        text += "\n.ts-last-rule {\n  color: red;\n  margin-top: 4px;\n  font-size: 20px;\n}\n";
        // text is a member, which a plain return would copy. The move leaves it unspecified, so
        // finish is for one call per Writer.
        return std::move(text);
    }

private:
    void topLevelItem() {
        // Ten equally likely draws: 0 to 4 give the special items and 5 to 9 an ordinary rule, so
        // about half the items are rules.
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
            // section advances only with comments, so keyframes written between two comments share
            // a name.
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
            // Only an outer group nests, at its middle position and one time in three: with 7
            // rules the draw happens at index 3. The inner group gets depth 1, which ends the
            // recursion.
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
            // Both bounds of between are inclusive, hence size() - 1.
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
        // The number decides the form too, so a name that recurs gives the same selector again: 7
        // gives .nav-7 and 400 gives .ts-btn-400.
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
    // The standard fixes this engine's sequence for a seed, but not how the distribution maps it,
    // so the text may differ between standard libraries.
    std::mt19937 random{7};
    int section = 0;
};

} // namespace

std::string generatedStylesheet(std::size_t bytes) {
    return Writer(bytes).finish();
}

std::string generatedMinifiedTheme(std::size_t bytes) {
    constexpr std::string_view base64 =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string rules =
        ":root{--r-background-color:#191919;--r-main-font:\"Deck Sans\",Helvetica,sans-serif;"
        "--r-main-font-size:42px;--r-main-color:#fff;--r-heading-margin:0 0 20px 0;"
        "--r-heading-color:#fff;--r-link-color:#42affa}"
        ".reveal-viewport{background:#191919;background-color:var(--r-background-color)}"
        ".reveal{font-family:var(--r-main-font);font-size:var(--r-main-font-size);"
        "font-weight:400;color:var(--r-main-color)}"
        ".reveal ::selection{color:#fff;background:#bee4fd;text-shadow:none}"
        ".reveal h1,.reveal h2,.reveal h3,.reveal h4,.reveal h5,.reveal h6{margin:"
        "var(--r-heading-margin);color:var(--r-heading-color);line-height:1.2;"
        "letter-spacing:normal;text-transform:uppercase;text-shadow:none;word-wrap:break-word}"
        ".reveal h1{font-size:2.5em}.reveal h2{font-size:1.6em}"
        ".reveal h3{font-size:1.3em}.reveal h4{font-size:1em}";
    std::mt19937 random{11};
    for (int index = 0; index < 400; ++index) {
        rules += ".reveal .slides section .fragment.step-" + std::to_string(index) +
                 "{opacity:0;visibility:hidden;transition:all .2s ease;"
                 "transform:translate(0," +
                 std::to_string(index % 40) + "px)}";
        // Every 25th step, 16 in all, also gets a media block: step 50 yields max-width 650px and
        // font-size 3em, from 1 + 50 % 3.
        if (index % 25 == 0) {
            rules += "@media screen and (max-width:" + std::to_string(600 + index) +
                     "px){.reveal .slides section .fragment.step-" + std::to_string(index) +
                     "{font-size:" + std::to_string(1 + index % 3) + "em}}";
        }
    }
    rules += "@supports (display:grid){.reveal .grid{display:grid;gap:1em}}"
             ".reveal a{color:var(--r-link-color);text-decoration:none;"
             "transition:color .15s ease}.reveal a:hover{color:#84c9fb;border:none}";

    std::string theme = "/*! Deck theme — generated for the benchmarks */"
                        "@font-face{font-family:\"Deck Sans\";src:url(data:application/"
                        "font-woff;charset=utf-8;base64,";
    // A position in theme, so the header before the font data counts towards it. The comparison
    // keeps the unsigned subtraction from wrapping when bytes is small; the font data then runs up
    // to position 1024.
    const std::size_t fontEnd = bytes > rules.size() + 256 ? bytes - rules.size() - 64 : 1024;
    theme.reserve(bytes + 256);
    while (theme.size() < fontEnd) {
        theme += base64[random() % base64.size()];
    }
    theme += ") format(\"woff\");font-weight:400;font-style:normal}";
    theme += rules;
    return theme;
}

} // namespace quarnet::bench
