/*
 * Decides whether two records denote one rule, without comparing their bodies.
 */
#include "css/CSSRule.hpp"

namespace quarnet {

bool CSSRule::sameRule(const CSSRule& other) const {
    return whole == other.whole && selector == other.selector && context == other.context;
}

} // namespace quarnet
