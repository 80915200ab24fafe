#pragma once

#include "css/CSSCompletionPlace.hpp"
#include "preview/model/EngineVocabulary.hpp"

#include <memory>
#include <string>
#include <vector>

namespace quarnet {

// What completion draws on for one editor: the engine's vocabulary (none until the page has
// answered) and the custom properties the page's own stylesheets declare.
struct CompletionVocabulary {
    std::shared_ptr<const EngineVocabulary> engine;
    std::shared_ptr<const std::vector<std::string>> pageCustomProperties;
};

struct CompletionProposal {
    enum class Kind {
        property,      // a property name; accepting it writes "name: "
        keyword,       // a keyword the engine takes for the property
        globalKeyword, // inherit, initial, unset, revert, revert-layer
        color,         // a colour name, for a property that takes colours
        variable,      // var(--name) in a value, or --name inside var()
    };
    Kind kind = Kind::property;
    // What replaces the typed word.
    std::string text;
    bool operator==(const CompletionProposal&) const = default;
};

// The proposals for a place, best first. `customProperties` are every custom property in
// scope: those of the editor's text and of the page.
//
// Names: those that start with the typed text, in alphabetical order, then those with a later
// "-"-separated part that starts with it (background-color for "col"); prefixed names only
// when the typed text starts with "-". A typed "--" asks for custom properties. Values: the
// keywords the engine takes for the property, then var() of each custom property, then the
// global keywords (only as the first word of a value), then colour names; each starts with
// the typed text, and none is the typed text itself. Nothing comes from the engine before its
// vocabulary has arrived.
[[nodiscard]] std::vector<CompletionProposal>
completionProposals(const CSSCompletion::Place& place, const EngineVocabulary* engine,
                    const std::vector<std::string>& customProperties);

} // namespace quarnet
