#pragma once

// The stylesheet tests run the real controller against a small site with several
// stylesheets (cascade layers, an @import inside layer(base), relative image and font URLs,
// two files named style.css, an inline block) plus one stylesheet from a second origin that
// the page may apply but not read.

#include "app/CSSEditorView.hpp"
#include "stylesheets/model/VirtualRecord.hpp"
#include "tests/app/PreviewTestSupport.hpp"
#include "tests/support/MainLoop.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarnet::testing {

class StylesheetFixture : public PreviewFixture {
protected:
    static constexpr const char* sitePage = "/site/page.html";

    void SetUp() override {
        PreviewFixture::SetUp();
        const std::filesystem::path root = std::filesystem::path(QUARNET_FIXTURES) / "stylesheets";
        server = std::make_unique<TestHTTPServer>(root);
        remote = std::make_unique<TestHTTPServer>(root);
        std::string page = fileBytes(root / "site/page.html").value_or("");
        const std::string placeholder = "REMOTE_ORIGIN";
        if (const auto at = page.find(placeholder); at != std::string::npos) {
            page.replace(at, placeholder.size(), remote->origin());
        }
        server->setBody(sitePage, "text/html; charset=utf-8", page);
        // Any real TrueType file serves as the stylesheet's font.
        if (const auto font = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
            server->setBody("/site/fonts/sheet.ttf", "font/ttf", *font);
            hasFont = true;
        }
    }

    void TearDown() override {
        PreviewFixture::TearDown();
        remote.reset();
    }

    // Opens the site's page and waits for its list of stylesheets: theme/style.css, its
    // import, the inline block, child/style.css and the remote sheet.
    [[nodiscard]] bool openSite(std::size_t expectedSources = 5) {
        if (!openPage(sitePage)) {
            return false;
        }
        controller().refreshSources();
        return runUntil([&] { return controller().sourceRecords.size() >= expectedSources; });
    }

    // The page's record whose name ends with `suffix` (a path such as "/theme/style.css").
    [[nodiscard]] std::optional<SourceRecord> source(const std::string& suffix) const {
        for (const SourceRecord& record : controller().sourceRecords) {
            const std::string name = record.name.value_or("");
            if (name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return record;
            }
        }
        return std::nullopt;
    }

    // The inline <style> block's record.
    [[nodiscard]] std::optional<SourceRecord> inlineSource() const {
        for (const SourceRecord& record : controller().sourceRecords) {
            if (record.readable && !record.imported &&
                record.name.value_or("").rfind("http", 0) != 0) {
                return record;
            }
        }
        return std::nullopt;
    }

    // A record for the stylesheet, optionally naming one of its rules.
    [[nodiscard]] static VirtualRecord copyOf(const SourceRecord& record,
                                              std::optional<std::string> selector = std::nullopt,
                                              std::vector<std::string> context = {},
                                              std::int64_t occurrence = 0) {
        VirtualRecord opening = VirtualRecord::from(record).value_or(VirtualRecord{});
        opening.source = record.name;
        opening.selector = std::move(selector);
        opening.context = std::move(context);
        opening.occurrence = occurrence;
        return opening;
    }

    // Opens the copy through the controller and waits until the editor shows it and the page
    // has been sent it.
    [[nodiscard]] bool openCopy(const VirtualRecord& record) {
        controller().openVirtual(record);
        if (!runUntil([&] { return controller().tabState().activeSource == record.key; })) {
            return false;
        }
        roundTrip();
        return true;
    }

    // The page's own text of a stylesheet of the site, as the server has it.
    [[nodiscard]] static std::string siteFile(const std::string& relativePath) {
        return fileBytes(std::filesystem::path(QUARNET_FIXTURES) / "stylesheets/site" /
                         relativePath)
            .value_or("");
    }

    [[nodiscard]] std::string editorText() const { return controller().editorText(); }

    // How many stylesheets of the page are swapped out for a copy right now.
    [[nodiscard]] int swappedCopies() {
        const auto answer =
            inBridge("document.querySelectorAll('style[data-quarnet-ui=\"virtual\"]').length");
        return answer && answer->is_number_integer() ? answer->get<int>() : -1;
    }

    std::unique_ptr<TestHTTPServer> remote;
    bool hasFont = false;
};

} // namespace quarnet::testing
