#pragma once

#include "css/CSSRule.hpp"
#include "preview/model/PageRecords.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// What opening a stylesheet as a virtual copy needs: its source key, its display name, and
// optionally the rule to show in it. Made from a source record, a match record, or a bare
// key (reloading the copy that is open).
struct VirtualRecord {
    std::string key;
    // Display name; titles show "CSS" when it is absent.
    std::optional<std::string> source;
    // The rule to target; absent: no rule is selected.
    std::optional<std::string> selector;
    std::vector<std::string> context;
    std::int64_t occurrence = 0;

    bool operator==(const VirtualRecord&) const = default;

    // None when the record has no source key.
    [[nodiscard]] static std::optional<VirtualRecord> from(const MatchRecord& record);
    [[nodiscard]] static std::optional<VirtualRecord> from(const SourceRecord& record);
};

// The rule of `text` the record names: its selector and context compared in canonical form,
// then its occurrence among those; none without a selector or when there are too few.
[[nodiscard]] std::optional<CSSRule> virtualRule(std::u16string_view text,
                                                 const VirtualRecord& record);

// The copy's display name: its source, or "CSS".
[[nodiscard]] std::string virtualCopyName(const VirtualRecord& record);

// "Quarnet — 仮想 CSS: %@" with the file name of a URL name, shortened for a title bar.
[[nodiscard]] std::string virtualWindowTitle(std::string_view name);

} // namespace quarnet
