#include "app/CommandLine.hpp"

#include "QuarnetConfig.hpp"
#include "app/model/SelfTest.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gio/gio.h>
#include <glibmm/variantdict.h>
#include <gtkmm/application.h>
#include <system_error>

namespace quarnet {

namespace {

// A temporary folder of the checks' own, or none when none can be made.
std::optional<std::filesystem::path> temporaryFolder() {
    GUniquePtr<GError> error;
    GUniquePtr<char> made(g_dir_make_tmp("quarnet-check-XXXXXX", outPointer(error)));
    if (!made) {
        std::fprintf(stderr, "%s\n", error ? error->message : "");
        return std::nullopt;
    }
    return std::filesystem::path(made.get());
}

void removeFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::optional<int> printVersion(GApplication*, LaunchRequest&) {
    std::printf("Quarnet %s\n", config::version);
    return EXIT_SUCCESS;
}

std::optional<int> runSelfTest(GApplication*, LaunchRequest&) {
    const auto folder = temporaryFolder();
    if (!folder) {
        return EXIT_FAILURE;
    }
    const std::vector<CheckOutcome> outcomes = modelSelfChecks(*folder);
    removeFolder(*folder);
    std::fputs(checkReport(outcomes).c_str(), stdout);
    return allHeld(outcomes) ? EXIT_SUCCESS : EXIT_FAILURE;
}

// The live checks run a preview of their own in this process, whether or not Quarnet is
// already running, on a data folder of their own: the user's workspace is never touched.
std::optional<int> prepareLiveTest(GApplication* application, LaunchRequest& request) {
    const auto folder = temporaryFolder();
    if (!folder) {
        return EXIT_FAILURE;
    }
    for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        g_setenv(variable, folder->c_str(), TRUE);
    }
    g_application_set_flags(application,
                            static_cast<GApplicationFlags>(g_application_get_flags(application) |
                                                           G_APPLICATION_NON_UNIQUE));
    request.liveTest = true;
    request.temporaryHome = folder->string();
    return std::nullopt;
}

// In the running instance when there is one, in this process otherwise.
std::optional<int> requestNewTab(GApplication* application, LaunchRequest& request) {
    GUniquePtr<GError> error;
    if (!g_application_register(application, nullptr, outPointer(error))) {
        std::fprintf(stderr, "%s\n", error ? error->message : "");
        return EXIT_FAILURE;
    }
    if (!g_application_get_is_remote(application)) {
        request.newTab = true;
        return std::nullopt;
    }
    g_action_group_activate_action(G_ACTION_GROUP(application), "new-preview-tab", nullptr);
    if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    return EXIT_SUCCESS;
}

struct LaunchSwitch {
    const char* name;
    // Looked up when registered.
    const char* description;
    std::optional<int> (*run)(GApplication*, LaunchRequest&);
};

// Every switch, in the order --help lists them.
constexpr LaunchSwitch launchSwitches[] = {
    {"version", "バージョンを表示して終了します", printVersion},
    {"new-tab", "新しいプレビュータブを開きます", requestNewTab},
    {"self-test", "CSS モデルとワークスペースの組み込みチェックを一時ファイルで実行します",
     runSelfTest},
    {"live-test",
     "隠れたプレビューでサンプルページを読み込み、要素の選択と追加 CSS の反映を確かめます",
     prepareLiveTest},
};

} // namespace

CommandLine::CommandLine(Gtk::Application& application) : application(application) {
    GApplication* app = G_APPLICATION(application.gobj());
    // GLib keeps the descriptions' pointers: the looked-up texts live as long as this.
    for (const LaunchSwitch& launchSwitch : launchSwitches) {
        switchDescriptions.push_back(L(launchSwitch.description));
        g_application_add_main_option(app, launchSwitch.name, 0, G_OPTION_FLAG_NONE,
                                      G_OPTION_ARG_NONE, switchDescriptions.back().c_str(),
                                      nullptr);
    }
    // Answered before the application starts (changes/model/ChangesCommand.hpp); registered
    // here so that --help names them too.
    switchDescriptions.push_back(
        L("保存したワークスペースの変更点をパッチとして標準出力に書き出して終了します"));
    g_application_add_main_option(app, "print-changes", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                  switchDescriptions.back().c_str(), nullptr);
    switchDescriptions.push_back(L("--print-changes で書き出すタブ (1 から数えます)"));
    tabArgument = L("番号");
    g_application_add_main_option(app, "tab", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_INT,
                                  switchDescriptions.back().c_str(), tabArgument.c_str());
    g_application_set_option_context_parameter_string(app, "[URL|FILE…]");
    application.signal_handle_local_options().connect(
        [this](const Glib::RefPtr<Glib::VariantDict>& options) {
            return handleOptions(options->gobj()).value_or(-1);
        },
        false);
}

CommandLine::~CommandLine() {
    if (launchRequest.temporaryHome) {
        removeFolder(*launchRequest.temporaryHome);
    }
}

std::optional<int> CommandLine::handleOptions(GVariantDict* options) {
    // A --print-changes the command did not take (or a --tab without it) is a mistake.
    if (g_variant_dict_contains(options, "print-changes") ||
        g_variant_dict_contains(options, "tab")) {
        g_printerr("%s\n", L("使い方: quarnet --print-changes [--tab 番号]").c_str());
        return 2;
    }
    for (const LaunchSwitch& launchSwitch : launchSwitches) {
        if (g_variant_dict_contains(options, launchSwitch.name)) {
            if (auto status = launchSwitch.run(G_APPLICATION(application.gobj()), launchRequest)) {
                return status;
            }
        }
    }
    return std::nullopt;
}

} // namespace quarnet
