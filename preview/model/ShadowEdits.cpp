#include "preview/model/ShadowEdits.hpp"

namespace quarnet {

ShadowEditRoute shadowEditRoute(const ShadowPlacement& placement) {
    if (placement.partSelector && !placement.partSelector->empty()) {
        return {ShadowEditRoute::Kind::part, *placement.partSelector};
    }
    return {};
}

} // namespace quarnet
