/*
 * Checks where resources and catalogues are looked for: first in the folders named by environment
 * variables, otherwise in the build tree's own locations if the program runs from there. A marker
 * file in a parent folder identifies a build tree.
 */
#include "localization/ResourcePaths.hpp"

#include "LocalizationTestSupport.hpp"
#include "QuarnetConfig.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(ResourcePaths, environmentOverridesWin) {
    const test::ScopedEnvironment resources("QUARNET_RESOURCE_DIR", "/tmp/quarnet-resources");
    const test::ScopedEnvironment locales("QUARNET_LOCALE_DIR", "/tmp/quarnet-locale");
    EXPECT_EQ(resourceDirectory(), "/tmp/quarnet-resources");
    EXPECT_EQ(localeDirectory(), "/tmp/quarnet-locale");
}

TEST(ResourcePaths, programInBuildTreeUsesSourceResourcesAndBuildCatalogues) {
    // One variable is removed and the other set to empty text, so both ways of having no override
    // must lead to the default.
    const test::ScopedEnvironment resources("QUARNET_RESOURCE_DIR", std::nullopt);
    const test::ScopedEnvironment locales("QUARNET_LOCALE_DIR", "");
    EXPECT_EQ(resourceDirectory(), config::sourceResources);
    EXPECT_EQ(localeDirectory(), config::buildLocale);
}

TEST(ResourcePaths, buildTreeMarkerIsSearchedThreeFoldersUp) {
    const test::TemporaryDirectory tree;
    tree.write("quarnet-build-tree", "resources=/somewhere\n");
    EXPECT_TRUE(isBuildTreeExecutable(tree.path() / "program"));
    EXPECT_TRUE(isBuildTreeExecutable(tree.path() / "tests" / "program"));
    // The search covers the program's own folder and three above it: from a/b/c it reaches the
    // marker, from a/b/c/d it stops at a. The programs need not exist.
    EXPECT_TRUE(isBuildTreeExecutable(tree.path() / "a" / "b" / "c" / "program"));
    EXPECT_FALSE(isBuildTreeExecutable(tree.path() / "a" / "b" / "c" / "d" / "program"));

    const test::TemporaryDirectory installed;
    EXPECT_FALSE(isBuildTreeExecutable(installed.path() / "bin" / "program"));
    EXPECT_FALSE(isBuildTreeExecutable("/program"));
}

} // namespace
} // namespace quarnet
