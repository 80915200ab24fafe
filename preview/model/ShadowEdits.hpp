#pragma once

// Where an inspector edit of an element inside a component's shadow root can take effect.
// The user's own CSS applies to the document's tree only; inside a component it reaches the
// parts the component exposes, and nothing else.

#include "preview/model/PageRecords.hpp"

#include <string>

namespace quarnet {

struct ShadowEditRoute {
    enum class Kind {
        // A ::part() rule in the override CSS: `selector`.
        part,
        // Neither: only the component's own stylesheet or its custom properties reach it.
        unreachable,
    };
    Kind kind = Kind::unreachable;
    std::string selector;

    bool operator==(const ShadowEditRoute&) const = default;
};

// The route of the first edit of an element placed inside a component, when no rule is
// located for it.
[[nodiscard]] ShadowEditRoute shadowEditRoute(const ShadowPlacement& placement);

} // namespace quarnet
