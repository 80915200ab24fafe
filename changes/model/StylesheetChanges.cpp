#include "changes/model/StylesheetChanges.hpp"

#include "changes/model/SheetKey.hpp"
#include "changes/model/TextDiff.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "preview/model/URLText.hpp"
#include "tabs/model/FileURL.hpp"

#include <algorithm>
#include <filesystem>
#include <glib.h>
#include <set>
#include <system_error>

namespace quarnet {

namespace {

constexpr const char* defaultOverrideName = "quarnet-override.css";

// Every line of the text as a patch comment, which `git apply` and `patch` pass over.
std::string commented(std::string_view text) {
    std::string result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        result += "# ";
        result += text.substr(0, length);
        text.remove_prefix(length);
    }
    if (!result.empty() && result.back() != '\n') {
        result += '\n';
    }
    return result;
}

// A file section without its header: the hunks alone, for text that no file holds.
std::string hunksOnly(const std::string& section) {
    if (section.starts_with("@@")) {
        return section;
    }
    const std::size_t hunk = section.find("\n@@");
    return hunk == std::string::npos ? std::string() : section.substr(hunk + 1);
}

std::optional<std::filesystem::path> localFolder(const PreviewTabState& state) {
    if (!state.location || !state.location->localRoot) {
        return std::nullopt;
    }
    return filePath(*state.location->localRoot);
}

// The page as the user reads it: the file of a local page, the address of a web page.
std::string pageTitle(const PreviewTabState& state) {
    if (!state.location) {
        return L("サンプルページ");
    }
    if (state.location->localRoot) {
        if (const auto file = filePath(state.location->url)) {
            return file->string();
        }
    }
    return state.location->url;
}

// The folder of a local page inside its site, where the override CSS goes so that the page
// can name it by its file name alone; empty for the site's top folder and for web pages.
std::string pageFolderInSite(const PreviewTabState& state) {
    const auto root = localFolder(state);
    const auto page = state.location ? filePath(state.location->url) : std::nullopt;
    if (!root || !page) {
        return {};
    }
    const std::filesystem::path folder = page->parent_path().lexically_relative(*root);
    const std::string text = folder.generic_string();
    if (text.empty() || text == "." || text.starts_with("..")) {
        return {};
    }
    return text;
}

std::string documentTitle(const SheetKey& sheet) {
    const auto scheme = urlScheme(sheet.page);
    if (scheme == "http" || scheme == "https") {
        return sheet.page;
    }
    return sitePath(sheet.page).value_or(sheet.page);
}

std::string blockTitle(const SheetKey& sheet) {
    return sheet.block.empty() ? L("ページ内 CSS") : L("ページ内 CSS") + " " + sheet.block;
}

StylesheetChange copyChange(const SheetKey& sheet, const std::string& key, const std::string& text,
                            std::set<std::string>& usedPaths) {
    StylesheetChange change;
    change.key = key;
    change.text = text;
    change.document = documentTitle(sheet);
    const bool hasFile = sheet.kind == SheetKind::linked || sheet.kind == SheetKind::imported;
    const auto path = hasFile ? sitePath(sheet.address) : std::nullopt;
    // A file that two of the page's stylesheets name (linked twice) has one section only.
    if (path && usedPaths.insert(*path).second) {
        change.kind = ChangeKind::file;
        change.path = *path;
        change.title = *path;
    } else {
        change.kind = ChangeKind::block;
        change.title = hasFile ? sheet.address : blockTitle(sheet);
    }
    return change;
}

void measure(StylesheetChange& change) {
    if (change.origin == BaseOrigin::unknown) {
        return;
    }
    const std::optional<std::string_view> before =
        change.base ? std::optional<std::string_view>(*change.base) : std::nullopt;
    const std::string path =
        change.kind == ChangeKind::block ? std::string("inline.css") : change.path;
    const std::string section = unifiedDiff(before, change.text, path).value_or("");
    change.diff = change.kind == ChangeKind::block ? hunksOnly(section) : section;
}

std::string overrideLink(const StylesheetChange& change, bool local) {
    const std::size_t slash = change.path.rfind('/');
    const std::string name =
        slash == std::string::npos ? change.path : change.path.substr(slash + 1);
    return "<link rel=\"stylesheet\" href=\"" + (local ? name : "/" + change.path) + "\">";
}

} // namespace

std::string stylesheetTitle(const std::string& key) {
    const auto sheet = parseSheetKey(key);
    if (!sheet) {
        return key;
    }
    if (sheet->kind == SheetKind::linked || sheet->kind == SheetKind::imported) {
        return sitePath(sheet->address).value_or(sheet->address);
    }
    return blockTitle(*sheet);
}

bool holdsRules(std::string_view css) {
    const std::u16string text = CSSDocument::stripComments(toUtf16(css));
    return std::any_of(text.begin(), text.end(), [](char16_t unit) {
        return unit != u' ' && unit != u'\t' && unit != u'\n' && unit != u'\r' && unit != u'\f';
    });
}

std::string overrideFileName(const PreviewTabState& state) {
    if (!state.activeSource && state.cssFile) {
        if (const auto file = filePath(*state.cssFile); file && file->has_filename()) {
            return file->filename().string();
        }
    }
    return defaultOverrideName;
}

TabChanges tabChanges(const PreviewTabState& state, int number, const PageTextLookup& pageText) {
    TabChanges result;
    result.tabID = state.id;
    result.number = number;
    result.page = pageTitle(state);
    result.local = localFolder(state).has_value();

    std::set<std::string> usedPaths;
    for (const auto& [key, text] : state.virtualCache) {
        const auto sheet = parseSheetKey(key);
        if (!sheet) {
            continue;
        }
        StylesheetChange change = copyChange(*sheet, key, text, usedPaths);
        if (const auto kept = state.virtualBase.find(key); kept != state.virtualBase.end()) {
            change.origin = BaseOrigin::kept;
            change.base = kept->second;
        } else if (auto current = pageText ? pageText(key) : std::nullopt) {
            change.origin = BaseOrigin::currentPage;
            change.base = std::move(current);
        } else {
            change.origin = BaseOrigin::unknown;
        }
        if (change.base == change.text) {
            if (change.kind == ChangeKind::file) {
                usedPaths.erase(change.path);
            }
            continue;
        }
        measure(change);
        result.changes.push_back(std::move(change));
    }

    if (holdsRules(state.overrideCSS)) {
        StylesheetChange change;
        change.kind = ChangeKind::overrideCSS;
        change.origin = BaseOrigin::none;
        change.text = state.overrideCSS;
        const std::string folder = pageFolderInSite(state);
        change.path = (folder.empty() ? "" : folder + "/") + overrideFileName(state);
        change.title = change.path;
        measure(change);
        result.changes.push_back(std::move(change));
    }
    return result;
}

std::string patchText(const std::vector<TabChanges>& tabs) {
    std::string patch;
    for (const TabChanges& tab : tabs) {
        if (tab.changes.empty()) {
            continue;
        }
        patch += commented(L("Quarnet — タブ %@: %@", tab.number, tab.page));
        for (const StylesheetChange& change : tab.changes) {
            switch (change.origin) {
            case BaseOrigin::unknown:
                patch += commented(L("%@: 元のテキストが分からないため、この変更は含まれていません",
                                     change.title));
                continue;
            case BaseOrigin::currentPage:
                patch += commented(L("%@: 元のテキストが保存されていないため、ページの現在の "
                                     "CSS と比べています",
                                     change.title));
                break;
            case BaseOrigin::none:
                patch += commented(L("%@ は新しいファイルです。ページの <head> の最後で読み込"
                                     "んでください: %@",
                                     change.title, overrideLink(change, tab.local)));
                break;
            case BaseOrigin::kept:
                break;
            }
            if (change.kind == ChangeKind::block) {
                patch += commented(L("%@ (%@) はパッチのファイルとして書き出せないため、次の"
                                     "変更を手で反映してください:",
                                     change.title, change.document));
                patch += commented(change.diff);
            } else {
                patch += change.diff;
            }
        }
    }
    return patch;
}

std::optional<std::string> localStylesheetText(const PreviewTabState& state,
                                               const std::string& key) {
    const auto root = localFolder(state);
    const auto sheet = parseSheetKey(key);
    if (!root || !sheet ||
        (sheet->kind != SheetKind::linked && sheet->kind != SheetKind::imported)) {
        return std::nullopt;
    }
    const auto path = sitePath(sheet->address);
    if (!path) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(*root, error);
    const std::filesystem::path file =
        error ? std::filesystem::path() : std::filesystem::canonical(*root / *path, error);
    // Judged by where a symbolic link leads, as the preview serves the folder.
    const auto inside = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (error || inside.first != folder.end() || !std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    GUniquePtr<char> contents;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), outPointer(contents), &length, nullptr)) {
        return std::nullopt;
    }
    std::string text(contents.get(), length);
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return std::nullopt;
    }
    return text;
}

} // namespace quarnet
