#pragma once

// The change tests run the real controller on a small local site written into a temporary
// folder with exact bytes (line endings, final line feeds): a page with two linked
// stylesheets and an inline block. They edit copies and the override CSS as a user would and
// take the changes out through the changes window.

#include "changes/ChangesWindow.hpp"
#include "changes/model/StylesheetChanges.hpp"
#include "tests/app/TabTestSupport.hpp"
#include "tests/support/PatchTools.hpp"

#include <filesystem>
#include <fstream>
#include <gtkmm/label.h>
#include <optional>
#include <string>

namespace quarnet::testing {

class ChangesFixture : public TabFixture {
protected:
    static constexpr const char* sitePage =
        "<!doctype html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<link rel=\"stylesheet\" href=\"css/site.css\">\n"
        "<link rel=\"stylesheet\" href=\"css/theme.css\">\n"
        "<style>\n#note { color: rgb(1, 1, 1); }\n</style>\n"
        "</head>\n<body>\n<h1 id=\"title\">見出し</h1>\n<p id=\"note\">本文</p>\n</body>\n"
        "</html>\n";
    // Ten rules, one per line, with CR LF line ends and no line feed after the last.
    static std::string siteCSS() {
        std::string text;
        for (int line = 1; line <= 10; ++line) {
            text += ".rule-" + std::to_string(line) + " { margin: " + std::to_string(line) +
                    "px; }" + (line < 10 ? "\r\n" : "");
        }
        return text;
    }
    static constexpr const char* themeCSS = "h1 {\n  color: rgb(10, 10, 10);\n}\n";

    [[nodiscard]] std::filesystem::path site() const { return temporaryFolder() / "site"; }

    void writeSiteFile(const std::filesystem::path& relative, const std::string& bytes) const {
        const std::filesystem::path file = site() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void writeSite() const {
        writeSiteFile("index.html", sitePage);
        writeSiteFile("css/site.css", siteCSS());
        writeSiteFile("css/theme.css", themeCSS);
    }

    // Launches and opens the site's page in the first tab.
    [[nodiscard]] bool openSite() {
        writeSite();
        launch();
        if (!waitForPage(*app().activeTab)) {
            return false;
        }
        app().openLocalPreview(site() / "index.html", site());
        return runUntil([&] { return pageDone(tab(0)) && tab(0).state.location; });
    }

    // Opens the page's inline block as a virtual copy.
    [[nodiscard]] bool openBlockCopy() {
        std::optional<VirtualRecord> record;
        const bool listed = runUntil([&] {
            for (const SourceRecord& source : app().sourceRecords) {
                if (source.key && source.key->find("|sheet:style:") != std::string::npos) {
                    record = VirtualRecord::from(source);
                }
            }
            return record.has_value();
        });
        if (!listed) {
            return false;
        }
        app().openVirtual(*record);
        return runUntil([&] { return app().tabState().activeSource == record->key; });
    }

    // The key of the tab's copy whose key names `suffix` ("css/site.css").
    [[nodiscard]] std::string copyKey(const std::string& suffix) {
        for (const auto& [key, text] : app().tabState().virtualCache) {
            if (key.find(suffix) != std::string::npos) {
                return key;
            }
        }
        return {};
    }

    [[nodiscard]] ChangesWindow& changesWindow() { return *app().changesWindow; }

    // The listed entry of a stylesheet, by its title.
    [[nodiscard]] std::optional<ChangeEntry> entryTitled(const std::string& title) {
        for (const ChangeEntry& entry : changesWindow().entries()) {
            if (entry.change.title == title) {
                return entry;
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] std::string status() { return app().editorViews.status->get_text(); }

    // Every status shown while waiting counts: a later message may replace it within the
    // same main-loop turn.
    [[nodiscard]] bool waitForStatus(const std::string& text) {
        bool seen = status() == text;
        sigc::connection watch =
            app().editorViews.status->property_label().signal_changed().connect(
                [&] { seen = seen || status() == text; });
        const bool found = runUntil([&] { return seen; });
        watch.disconnect();
        return found;
    }

    // The site's stylesheet with one rule's margin changed, as siteCSS() writes it.
    static std::string siteCSSWith(int line, int margin) {
        return withMargin(siteCSS(), line, margin);
    }
    static std::string withMargin(std::string text, int line, int margin) {
        const std::string rule = ".rule-" + std::to_string(line) + " { margin: ";
        const std::size_t at = text.find(rule) + rule.size();
        text.replace(at, text.find("px", at) - at, std::to_string(margin));
        return text;
    }

    [[nodiscard]] std::string activePatch() {
        return patchText(app().collectChanges(ChangesScope::activeTab));
    }
};

} // namespace quarnet::testing
