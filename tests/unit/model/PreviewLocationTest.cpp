#include "tabs/model/PreviewLocation.hpp"

#include "TemporaryFolder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnet {
namespace {

using quarnet::testing::fileURL;
using quarnet::testing::TemporaryFolder;

class AllowsLocalTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::filesystem::path site = folder.path() / "site";
    std::string siteURL = fileURL(site);

    void SetUp() override {
        folder.write("site/index.html", "<p>");
        folder.write("site/sub/Page.XHTML", "<p>");
        folder.write("site/notes.txt", "text");
        folder.write("site/日本語 ページ.htm", "<p>");
        folder.write("outside/secret.html", "<p>");
        folder.write("site-old/page.html", "<p>");
        std::filesystem::create_directories(site / "folder.html");
    }
};

TEST_F(AllowsLocalTest, AdmitsHTMLFilesInsideTheFolder) {
    EXPECT_TRUE(PreviewLocation::allowsLocal(fileURL(site / "index.html"), siteURL));
    EXPECT_TRUE(PreviewLocation::allowsLocal(fileURL(site / "sub" / "Page.XHTML"), siteURL));
    EXPECT_TRUE(PreviewLocation::allowsLocal(fileURL(site / "日本語 ページ.htm"), siteURL));
    // Standardised: ".." that stays inside is fine.
    EXPECT_TRUE(PreviewLocation::allowsLocal(siteURL + "/sub/../index.html", siteURL));
}

TEST_F(AllowsLocalTest, RefusesWhatIsNoHTMLPageInsideTheFolder) {
    EXPECT_FALSE(PreviewLocation::allowsLocal(fileURL(site / "notes.txt"), siteURL));
    EXPECT_FALSE(PreviewLocation::allowsLocal(fileURL(site / "folder.html"), siteURL));
    EXPECT_FALSE(PreviewLocation::allowsLocal(siteURL, siteURL));
    EXPECT_FALSE(PreviewLocation::allowsLocal(fileURL(site / "missing.html"), siteURL));
    EXPECT_FALSE(
        PreviewLocation::allowsLocal(fileURL(folder.path() / "outside" / "secret.html"), siteURL));
    EXPECT_FALSE(PreviewLocation::allowsLocal(siteURL + "/../outside/secret.html", siteURL));
    // A sibling whose name merely starts with the folder's is not inside it.
    EXPECT_FALSE(
        PreviewLocation::allowsLocal(fileURL(folder.path() / "site-old" / "page.html"), siteURL));
    EXPECT_FALSE(PreviewLocation::allowsLocal("https://a.test/index.html", siteURL));
    EXPECT_FALSE(PreviewLocation::allowsLocal(fileURL(site / "index.html"), "https://a.test/"));
    EXPECT_FALSE(
        PreviewLocation::allowsLocal("file://elsewhere" + site.string() + "/index.html", siteURL));
}

TEST_F(AllowsLocalTest, JudgesSymbolicLinksByTheirTarget) {
    std::filesystem::create_symlink(folder.path() / "outside" / "secret.html", site / "link.html");
    std::filesystem::create_symlink(site / "index.html",
                                    folder.path() / "outside" / "into-site.html");
    std::filesystem::create_directory_symlink(site, folder.path() / "alias");

    EXPECT_FALSE(PreviewLocation::allowsLocal(fileURL(site / "link.html"), siteURL));
    EXPECT_TRUE(PreviewLocation::allowsLocal(fileURL(folder.path() / "outside" / "into-site.html"),
                                             siteURL));
    // The folder reached through a link is the same folder.
    EXPECT_TRUE(PreviewLocation::allowsLocal(fileURL(site / "index.html"),
                                             fileURL(folder.path() / "alias")));
}

TEST_F(AllowsLocalTest, RefusesAnUnreadableFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const auto page = site / "private.html";
    folder.write("site/private.html", "<p>");
    chmod(page.c_str(), 0);
    EXPECT_FALSE(PreviewLocation::allowsLocal(fileURL(page), siteURL));
}

} // namespace
} // namespace quarnet
