/*
 * Turns the place of the caret into a ranked list of completions. The kind of place selects which
 * sources are consulted, and each source filters its own names against the typed text before
 * handing them to one shared Collector. The order of the calls to add is the ranking, since
 * nothing is sorted afterwards: moving a loop changes what the user sees first. A text offered by
 * two sources keeps the position and kind of the first.
 */
#include "app/model/CompletionProposals.hpp"

#include "css/CSSKeywords.hpp"
#include "css/NamedColors.hpp"
#include "css/Utf16.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace quarnet {

namespace {

using Kind = CompletionProposal::Kind;

// Only suits ASCII: each byte is folded alone, which is enough for CSS property names and
// keywords.
[[nodiscard]] std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char unit) { return static_cast<char>(std::tolower(unit)); });
    return text;
}

[[nodiscard]] bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The size test has to come first: std::equal takes no end for the text and would read past a
    // shorter one. An empty prefix matches every text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// A "-"-separated part after the first starts with the prefix: "color" in "border-color".
[[nodiscard]] bool laterPartStartsWith(std::string_view name, std::string_view prefix) {
    // Each dash opens a candidate that runs to the end of the name, not just to the next dash.
    // "border-top-color" is tried as "top-color" and then as "color", so both "top-c" and "col"
    // find it.
    for (std::size_t dash = name.find('-'); dash != std::string_view::npos;
         dash = name.find('-', dash + 1)) {
        if (startsWithIgnoringCase(name.substr(dash + 1), prefix)) {
            return true;
        }
    }
    return false;
}

// Gathers proposals in the order they are added, dropping repeats and a value that is already
// typed in full.
class Collector {
public:
    // A value typed out in full needs no completion: offering it again would only take the
    // Return key that ends the line.
    explicit Collector(std::string complete) : complete(std::move(complete)) {}

    void add(Kind kind, std::string text) {
        // Property names are exempt because accepting one still adds the colon after it. The
        // stored text is already in lower case, so a typed "Auto" suppresses the keyword "auto".
        if (kind != Kind::property && lowerAscii(text) == complete) {
            return;
        }
        // The set compares exact spelling, and the text is copied into it before being moved into
        // the list.
        if (seen.insert(text).second) {
            proposals.push_back({kind, std::move(text)});
        }
    }

    std::vector<CompletionProposal> proposals;

private:
    // The typed text in lower case, compared with each value offered.
    std::string complete;
    std::set<std::string> seen;
};

void addPropertyNames(Collector& collector, const std::string& typed,
                      const EngineVocabulary* engine,
                      const std::vector<std::string>& customProperties) {
    // Custom properties come from the stylesheets, so this branch runs before the engine is tested
    // and works without a vocabulary. Matching is case-sensitive here because CSS treats --Accent
    // and --accent as different names.
    if (typed.starts_with("--")) {
        std::vector<std::string> names(customProperties);
        std::sort(names.begin(), names.end());
        for (std::string& name : names) {
            if (name.starts_with(typed)) {
                collector.add(Kind::property, std::move(name));
            }
        }
        return;
    }
    if (!engine) {
        return;
    }
    const bool prefixed = typed.starts_with("-");
    const auto offered = [&](const std::string& name) {
        return prefixed || !name.starts_with("-");
    };
    // The order within this pass is that of the engine's own container; nothing sorts it here.
    for (const std::string& name : engine->properties) {
        if (offered(name) && startsWithIgnoringCase(name, typed)) {
            collector.add(Kind::property, name);
        }
    }
    // An empty prefix has already matched every offered name in the first pass, so a second one
    // could add nothing.
    if (typed.empty()) {
        return;
    }
    // A name that matches both ways stays where the first pass put it, because the collector
    // ignores the repeat.
    for (const std::string& name : engine->properties) {
        if (offered(name) && laterPartStartsWith(name, typed)) {
            collector.add(Kind::property, name);
        }
    }
}

void addValues(Collector& collector, const CSSCompletion::Place& place, const std::string& typed,
               const EngineVocabulary* engine, const std::vector<std::string>& customProperties) {
    const std::string property = toUtf8(place.property);
    if (engine) {
        if (const auto keywords = engine->keywords.find(property);
            keywords != engine->keywords.end()) {
            // The vocabulary is const, so a copy is sorted.
            std::vector<std::string> sorted(keywords->second);
            std::sort(sorted.begin(), sorted.end());
            for (std::string& keyword : sorted) {
                if (startsWithIgnoringCase(keyword, typed)) {
                    collector.add(Kind::keyword, std::move(keyword));
                }
            }
        }
    }
    std::vector<std::string> names(customProperties);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string reference = "var(" + name + ")";
        // Two ways of typing lead to the same reference: for --accent, "va" matches the start of
        // "var(--accent)" and "--ac" matches the name itself. Either way the whole var() form
        // replaces the word.
        if (startsWithIgnoringCase(reference, typed) || name.starts_with(typed)) {
            collector.add(Kind::variable, std::move(reference));
        }
    }
    // CSS accepts a keyword such as inherit only as the entire value, so it is of no use after
    // another word.
    if (place.firstInValue) {
        for (const std::u16string_view keyword : CSSKeywords::globalKeywords()) {
            std::string text = toUtf8(keyword);
            if (startsWithIgnoringCase(text, typed)) {
                collector.add(Kind::globalKeyword, std::move(text));
            }
        }
    }
    if (engine && engine->colorProperties.count(property)) {
        std::vector<std::string> colors;
        for (const NamedColor& color : namedColors()) {
            colors.push_back(toUtf8(color.name));
        }
        colors.insert(colors.end(), {"currentColor", "transparent"});
        // Compared in lower case so that the capital in currentColor does not affect its place.
        std::sort(colors.begin(), colors.end(), [](const std::string& a, const std::string& b) {
            return lowerAscii(a) < lowerAscii(b);
        });
        for (std::string& color : colors) {
            if (startsWithIgnoringCase(color, typed)) {
                collector.add(Kind::color, std::move(color));
            }
        }
    }
}

} // namespace

std::vector<CompletionProposal>
completionProposals(const CSSCompletion::Place& place, const EngineVocabulary* engine,
                    const std::vector<std::string>& customProperties) {
    // Everything below compares UTF-8, while the place holds UTF-16.
    const std::string typed = toUtf8(place.typed);
    Collector collector(lowerAscii(typed));
    switch (place.kind) {
    case CSSCompletion::PlaceKind::propertyName:
        addPropertyNames(collector, typed, engine, customProperties);
        break;
    case CSSCompletion::PlaceKind::value:
        addValues(collector, place, typed, engine, customProperties);
        break;
    // The caret is already inside var(), so the bare name is offered rather than a nested
    // reference. A name typed in full is dropped here, unlike in a property name's place.
    case CSSCompletion::PlaceKind::variableName: {
        std::vector<std::string> names(customProperties);
        std::sort(names.begin(), names.end());
        for (std::string& name : names) {
            if (name.starts_with(typed)) {
                collector.add(Kind::variable, std::move(name));
            }
        }
        break;
    }
    }
    // A member of a local object is not moved implicitly on return; without std::move the vector
    // would be copied.
    return std::move(collector.proposals);
}

} // namespace quarnet
