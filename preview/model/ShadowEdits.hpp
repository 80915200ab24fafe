#pragma once

// Where an inspector edit of an element inside a component's shadow root can take effect.
// The user's own CSS applies to the document's tree only; inside a component it reaches the
// parts the component exposes, and the component's own stylesheets reach the rest.

#include "preview/model/PageRecords.hpp"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

struct ShadowEditRoute {
    enum class Kind {
        // The rule of the component's own <style> that gives the property its value: matches
        // entry `match`, edited in a virtual copy of that block.
        componentRule,
        // A ::part() rule in the override CSS: `selector`.
        part,
        // Neither: only the component's own stylesheet or its custom properties reach it.
        unreachable,
    };
    Kind kind = Kind::unreachable;
    std::size_t match = 0;
    std::string selector;

    bool operator==(const ShadowEditRoute&) const = default;
};

// The route of the first edit of `property` for an element placed inside a component, when
// no rule is located for it: the winning rule when the component's own editable stylesheet
// holds it, else the element's part, else none.
[[nodiscard]] ShadowEditRoute shadowEditRoute(const ShadowPlacement& placement,
                                              const std::vector<MatchRecord>& matched,
                                              const std::map<std::string, std::size_t>& winners,
                                              std::string_view property);

} // namespace quarnet
