#include "localization/CSSLocalization.hpp"

#include <adwaita.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // ctest reads the suites of this binary without a display (ctest -N, the build).
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // Tests never touch the user's real data or settings. Each suite runs in a process of its
    // own, so the folder goes away with the process instead of piling up in /tmp.
    std::optional<std::filesystem::path> dataHome;
    if (std::getenv("QUARNET_KEEP_DATA_HOME") == nullptr) {
        char pattern[] = "/tmp/quarnet-test-data-XXXXXX";
        const char* folder = g_mkdtemp(pattern);
        dataHome = std::filesystem::path(folder ? folder : "/tmp");
        g_setenv("XDG_DATA_HOME", dataHome->c_str(), TRUE);
        g_setenv("XDG_STATE_HOME", dataHome->c_str(), TRUE);
        g_setenv("XDG_CONFIG_HOME", dataHome->c_str(), TRUE);
        if (folder == nullptr) {
            dataHome.reset();
        }
    }
    // WebKit's bubblewrap sandbox cannot start as root inside a container.
    if (geteuid() == 0) {
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
    quarnet::CSSLocalization::initialize();
    gtk_disable_setlocale();
    gtk_init();
    // As the application does at start-up: its widgets and style follow libadwaita.
    adw_init();
    const int status = RUN_ALL_TESTS();
    if (dataHome) {
        std::error_code ignored;
        std::filesystem::remove_all(*dataHome, ignored);
    }
    return status;
}
