#pragma once

// What a tab's page holds of the CSS the application sent it, so that the next application
// sends only the change: the bridge keeps each text under a token, and a change names the token
// it was made against.

#include "css/CSSRuleTable.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// One text as the page last received it, with its reading (always set; shared by the records
// of an unchanged text).
struct SentText {
    std::int64_t token = 0;
    std::string text;
    std::shared_ptr<const std::u16string> text16;
    std::shared_ptr<const CSSRuleTable> rules;
};

// The override CSS and the virtual copies (by source key) the page holds. Forgotten whenever the
// page may have started afresh: a new document, a bridge reporting readiness, a web process
// that ended.
struct SentTexts {
    std::optional<SentText> override;
    std::map<std::string, SentText> virtuals;
    std::int64_t lastToken = 0;

    void forget();
    [[nodiscard]] std::int64_t nextToken() { return ++lastToken; }
    // The record of the virtual copy with the key, or null.
    [[nodiscard]] const SentText* virtualCopy(const std::string& key) const;
    // Whether the token names a text the page is believed to hold.
    [[nodiscard]] bool holds(std::int64_t token) const;
};

// A text to send: as UTF-8, and in UTF-16 with its rules where the caller has them at hand
// (the editor keeps both for its text); what is missing is computed only when needed.
struct OutgoingText {
    std::string_view text;
    const std::u16string* text16 = nullptr;
    const CSSRuleTable* rules = nullptr;
};

// The bridge call that brings the page's copy up to the outgoing text, and the record of what
// the page holds once it has run.
struct TextDelivery {
    std::string script;
    SentText sent;
    // The call sends the change against the held text rather than the whole text; the page
    // answers "stale" when it no longer holds that text.
    bool change = false;
};

// For the override CSS (enabled is the compare switch) or the virtual copy with the key.
// `held` is what the page holds of that text (null: nothing); `token` names the new text.
[[nodiscard]] TextDelivery deliverOverride(const SentText* held, const OutgoingText& text,
                                           bool enabled, std::int64_t token);
[[nodiscard]] TextDelivery deliverVirtual(const SentText* held, const std::string& key,
                                          const OutgoingText& text, std::int64_t token);

} // namespace quarnet
