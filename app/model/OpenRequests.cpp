/*
 * Sorts the requested URIs into what will be opened and what will not, then words the second group
 * as a status line. planOpening only fills in a plan and opens nothing, so the caller acts on it
 * and can pass the same plan to openRefusalText. Each URI ends up in exactly one field of the
 * plan.
 */
#include "app/model/OpenRequests.hpp"

#include "localization/CSSLocalization.hpp"
#include "preview/model/PreviewURL.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/PreviewWorkspace.hpp"

#include <algorithm>
#include <cctype>
#include <glib.h>
#include <string_view>

namespace quarnet {

namespace {

// The result keeps its dot: "Index.HTML" gives ".html". A file named just ".css" has no extension
// by the rules of std::filesystem, so it does not count as a style sheet.
std::string lowercaseExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return extension;
}

bool isHTMLFile(const std::filesystem::path& file) {
    const std::string extension = lowercaseExtension(file);
    return extension == ".html" || extension == ".htm" || extension == ".xhtml";
}

bool isWebAddress(std::string_view uri) {
    // Without a colon the scheme is the whole text, and the size test below then rejects it. The
    // scheme is copied into a string because the GLib comparison needs a terminating NUL.
    const auto scheme = uri.substr(0, uri.find(':'));
    return scheme.size() < uri.size() &&
           (g_ascii_strcasecmp(std::string(scheme).c_str(), "http") == 0 ||
            g_ascii_strcasecmp(std::string(scheme).c_str(), "https") == 0);
}

// The name the user knows a request by: a file's name, or the address as given.
std::string requestName(const std::string& uri) {
    if (const auto file = filePath(uri)) {
        return file->filename().string();
    }
    return uri;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // The separator is localized too, and is placed only between names.
        text += (text.empty() ? std::string() : L("、")) + name;
    }
    return text;
}

} // namespace

OpenPlan planOpening(const std::vector<std::string>& uris, std::size_t room) {
    OpenPlan plan;
    // Room is counted against the pages planned so far: with room for 2 and three HTML files, the
    // third goes to overLimit. Style sheets never use up room.
    const auto addPage = [&](PageToOpen page, const std::string& uri) {
        if (plan.pages.size() < room) {
            plan.pages.push_back(std::move(page));
        } else {
            plan.overLimit.push_back(requestName(uri));
        }
    };
    for (const std::string& uri : uris) {
        if (isWebAddress(uri)) {
            // Checked as a typed address is: credentials and malformed hosts are refused.
            if (const auto address = previewURL(uri)) {
                addPage(PageToOpen{address, std::nullopt}, uri);
            } else {
                plan.refused.push_back(uri);
            }
            continue;
        }
        // The scheme is tested before the path is asked for; any other scheme leaves the file
        // empty and falls through to the refusal below.
        const auto file = uri.rfind("file:", 0) == 0 ? filePath(uri) : std::nullopt;
        if (file && lowercaseExtension(*file) == ".css") {
            if (plan.styleSheet) {
                plan.extraStyleSheets.push_back(requestName(uri));
            } else {
                plan.styleSheet = file;
            }
        } else if (file && isHTMLFile(*file)) {
            addPage(PageToOpen{std::nullopt, file}, uri);
        } else {
            plan.refused.push_back(requestName(uri));
        }
    }
    return plan;
}

// Reports at most three groups in a fixed order, each only if it has names, separated by bullets.
std::string openRefusalText(const OpenPlan& plan) {
    std::vector<std::string> parts;
    if (!plan.refused.empty()) {
        parts.push_back(L("開けないファイルまたはアドレスです: %@", joined(plan.refused)));
    }
    if (!plan.overLimit.empty()) {
        parts.push_back(L("タブは %@ 個までのため開けませんでした: %@",
                          std::to_string(maxPreviewTabs), joined(plan.overLimit)));
    }
    if (!plan.extraStyleSheets.empty()) {
        parts.push_back(L("CSS は 1 つだけ読み込みます。読み込まなかったもの: %@",
                          joined(plan.extraStyleSheets)));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : " • ") + part;
    }
    return text;
}

} // namespace quarnet
