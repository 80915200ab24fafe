#include "preview/model/SentTexts.hpp"

#include "css/CSSTextDifference.hpp"
#include "css/Utf16.hpp"
#include "preview/model/BridgeScripts.hpp"

#include <algorithm>
#include <utility>

namespace quarnet {

namespace {

constexpr std::size_t maxRulesChangedInPlace = 256;

// The outgoing text as a record, in UTF-16 and with its rules; a text equal to the held one
// takes over the held reading instead of making its own.
SentText recordOf(const SentText* held, const OutgoingText& outgoing, std::int64_t token) {
    SentText sent{token, std::string(outgoing.text), {}, {}};
    if (held && held->text == outgoing.text) {
        sent.text16 = held->text16;
        sent.rules = held->rules;
        return sent;
    }
    sent.text16 = std::make_shared<const std::u16string>(outgoing.text16 ? *outgoing.text16
                                                                         : toUtf16(outgoing.text));
    sent.rules = std::make_shared<const CSSRuleTable>(
        outgoing.rules ? *outgoing.rules : CSSRuleTable::of(*sent.text16));
    return sent;
}

template <typename WholeScript>
TextDelivery deliver(const SentText* held, const OutgoingText& outgoing,
                     std::optional<std::string_view> key, bool enabled, std::int64_t token,
                     WholeScript wholeScript) {
    TextDelivery delivery{{}, recordOf(held, outgoing, token), held != nullptr};
    if (!held) {
        delivery.script = wholeScript(delivery.sent);
        return delivery;
    }
    CSSTextDifference change =
        difference(*held->text16, *held->rules, *delivery.sent.text16, *delivery.sent.rules);
    // Each rule set in place costs the page a little; past some hundreds reading the whole
    // text again is cheaper.
    if (change.rules && change.rules->size() > maxRulesChangedInPlace) {
        change.rules.reset();
    }
    // A change to be read as text that is most of the text gains nothing from being a change:
    // the page would rebuild the text only to read all of it again.
    std::size_t changed = 0;
    for (const TextSplice& splice : change.splices) {
        changed += splice.text.size();
    }
    if (!change.rules && 2 * changed > delivery.sent.text16->size()) {
        delivery.change = false;
        delivery.script = wholeScript(delivery.sent);
        return delivery;
    }
    delivery.script = changeScript(
        key, TextChange{held->token, token, change, delivery.sent.rules->size(), enabled});
    return delivery;
}

} // namespace

void SentTexts::forget() {
    override.reset();
    virtuals.clear();
}

const SentText* SentTexts::virtualCopy(const std::string& key) const {
    const auto found = virtuals.find(key);
    return found == virtuals.end() ? nullptr : &found->second;
}

bool SentTexts::holds(std::int64_t token) const {
    return (override && override->token == token) ||
           std::any_of(virtuals.begin(), virtuals.end(),
                       [&](const auto& entry) { return entry.second.token == token; });
}

TextDelivery deliverOverride(const SentText* held, const OutgoingText& text, bool enabled,
                             std::int64_t token) {
    return deliver(held, text, std::nullopt, enabled, token, [&](const SentText& sent) {
        return applyScript(sent.text, enabled, sent.token);
    });
}

TextDelivery deliverVirtual(const SentText* held, const std::string& key, const OutgoingText& text,
                            std::int64_t token) {
    return deliver(held, text, key, true, token, [&](const SentText& sent) {
        return setVirtualScript(key, sent.text, sent.token);
    });
}

} // namespace quarnet
