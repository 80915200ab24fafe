/*
 * Derives the texts shown for a tab from its saved state and the page's title, and decides whether
 * the tab holds work worth keeping. A title is chosen first, falling back from the page to the
 * address to a localized sample-page text. The label then shortens the title it is given, while
 * the tooltips show a text in full. Nothing here keeps state, so the functions can be called in
 * any order.
 */
#include "tabs/model/TabLabel.hpp"

#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/model/GLibText.hpp"
#include "preview/model/URLText.hpp"

#include <pango/pango.h>
#include <vector>

namespace quarnet {

std::optional<std::string> tabName(const std::optional<PreviewLocation>& location) {
    if (!location) {
        return std::nullopt;
    }
    const std::string& url = location->url;
    // A file URL without a last path component is named by the whole URL.
    if (urlScheme(url) == "file") {
        return lastPathComponent(url).value_or(url);
    }
    const auto host = urlHost(url);
    if (host && !host->empty()) {
        return host;
    }
    return url;
}

std::string tabTitle(const PreviewTabState& state, const std::optional<std::string>& pageTitle) {
    if (pageTitle && !pageTitle->empty()) {
        return *pageTitle;
    }
    if (auto name = tabName(state.location)) {
        return *name;
    }
    return L("サンプルページ");
}

std::string tabLabel(std::string_view title) {
    // Pango needs valid UTF-8; page titles are, anything else gets U+FFFD for stray bytes.
    const std::string text =
        adoptString(g_utf8_make_valid(title.data(), static_cast<gssize>(title.size())))
            .value_or(std::string());
    const glong characters = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
    // Pango marks every grapheme cluster boundary as a cursor position; no display needed.
    std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
    // Pango wants one attribute per character plus one for the end of the text, hence the extra
    // element; -1 says the embedding level is unknown.
    pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1,
                        pango_language_from_string("ja"), attributes.data(),
                        static_cast<int>(attributes.size()));

    std::size_t clusters = 0;
    // Position 0 opens the text and ends no cluster, so counting starts at 1.
    for (glong character = 1; character <= characters; ++character) {
        if (!attributes[static_cast<std::size_t>(character)].is_cursor_position) {
            continue;
        }
        ++clusters;
        // With exactly 25 clusters the 25th ends at the last character and the text stays whole;
        // with 26 it ends earlier and the cut falls there.
        if (clusters == tabLabelLength && character < characters) {
            const char* end = g_utf8_offset_to_pointer(text.c_str(), character);
            return std::string(text.c_str(), end) + "\u2026";
        }
    }
    return text;
}

std::string tabTooltip(const PreviewTabState& state, const std::string& title) {
    return state.location ? state.location->url : title;
}

std::string closeTabTooltip(const std::string& title) {
    return L("「%@」タブを閉じる", title);
}

// The CSS is parsed last, when the two cheap checks have found nothing.
bool holdsEdits(const PreviewTabState& state) {
    return state.dirty || !state.virtualCache.empty() ||
           !CSSDocument(toUtf16(state.overrideCSS)).allRules().empty();
}

} // namespace quarnet
