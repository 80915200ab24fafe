#include "localization/CSSLocalization.hpp"

#include <adwaita.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests never touch the user's real data or settings.
    if (std::getenv("QUARNET_KEEP_DATA_HOME") == nullptr) {
        static std::string dataHome = [] {
            char pattern[] = "/tmp/quarnet-test-data-XXXXXX";
            const char* folder = g_mkdtemp(pattern);
            return std::string(folder ? folder : "/tmp");
        }();
        g_setenv("XDG_DATA_HOME", dataHome.c_str(), TRUE);
        g_setenv("XDG_STATE_HOME", dataHome.c_str(), TRUE);
        g_setenv("XDG_CONFIG_HOME", dataHome.c_str(), TRUE);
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
    return RUN_ALL_TESTS();
}
