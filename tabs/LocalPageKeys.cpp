/*
 * Moves a tab's saved virtual copies from the old origin of a local page folder to the current
 * one, and names the folders this applies to. The folders come from the tab's granted root and the
 * sample page; each yields a pair of old and new origin. Cache keys and the active source go
 * through the same replacement, so they still agree afterwards.
 */
#include "tabs/LocalPageKeys.hpp"

#include "localization/CSSLocalization.hpp"
#include "platform/LocalPages.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/PreviewTabState.hpp"

#include <map>
#include <string>
#include <utility>

namespace quarnet {

namespace {

// The key with its old origin replaced, or the key unchanged.
std::string adopted(const std::string& key,
                    const std::vector<std::pair<std::string, std::string>>& origins) {
    for (const auto& [legacy, current] : origins) {
        if (key.starts_with(legacy) && key.size() > legacy.size() && key[legacy.size()] == '/') {
            return current + key.substr(legacy.size());
        }
    }
    return key;
}

} // namespace

void adoptLegacyLocalKeys(PreviewTabState& state,
                          const std::vector<std::filesystem::path>& folders) {
    std::vector<std::pair<std::string, std::string>> origins;
    for (const auto& folder : folders) {
        std::string legacy = legacyLocalOrigin(folder);
        std::string current = localOrigin(folder);
        if (legacy != current) {
            origins.emplace_back(std::move(legacy), std::move(current));
        }
    }
    if (origins.empty()) {
        return;
    }
    std::map<std::string, std::string> cache;
    std::vector<std::pair<std::string, std::string>> renamed;
    // The texts are moved out, so the old map is unusable until the rebuilt one replaces it below.
    for (auto& [key, text] : state.virtualCache) {
        std::string newKey = adopted(key, origins);
        if (newKey == key) {
            cache.emplace(key, std::move(text));
        } else {
            renamed.emplace_back(std::move(newKey), std::move(text));
        }
    }
    // A copy saved under the current origin too is the newer one and stays.
    for (auto& [key, text] : renamed) {
        // emplace leaves an existing entry alone, which is why the unchanged keys had to go in
        // first. If two old keys become the same new key, the one earlier in map order wins.
        cache.emplace(std::move(key), std::move(text));
    }
    state.virtualCache = std::move(cache);
    // Renamed along with the cache, since a tab whose active source has no cached text is shown
    // with the override CSS instead.
    if (state.activeSource) {
        state.activeSource = adopted(*state.activeSource, origins);
    }
}

std::vector<std::filesystem::path> localFoldersOf(const PreviewTabState& state) {
    std::vector<std::filesystem::path> folders;
    if (state.location && state.location->localRoot) {
        if (auto root = filePath(*state.location->localRoot)) {
            folders.push_back(std::move(*root));
        }
    }
    if (const auto demo = CSSLocalization::demoURL()) {
        if (auto page = filePath(*demo)) {
            // Origins are made per folder, so the page's file name is dropped.
            folders.push_back(page->parent_path());
        }
    }
    return folders;
}

} // namespace quarnet
