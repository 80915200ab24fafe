// The preview window's word about a workspace file start-up kept aside: what was not restored,
// the name the file has now, and a button that shows its folder in the file manager. Shown
// once, at start-up; it stays until the user closes it.

#include "app/App.hpp"
#include "app/model/KeptWorkspaceText.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "tabs/model/WorkspaceReading.hpp"

#include <gio/gio.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

namespace quarnet {

namespace {

constexpr int showFolderResponse = 1;

// Opens the folder in the desktop's file manager; answers the system's words on failure.
std::optional<std::string> showFolder(const std::filesystem::path& folder) {
    const GUniquePtr<char> uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
    GUniquePtr<GError> error;
    if (uri && g_app_info_launch_default_for_uri(uri.get(), nullptr, outPointer(error))) {
        return std::nullopt;
    }
    return std::string(error ? error->message : "");
}

} // namespace

Gtk::Widget& AppDelegate::buildWorkspaceNotice() {
    const NoticeBar notice = makeNoticeBar();
    Gtk::InfoBar& bar = notice.bar;
    Gtk::Label& text = notice.text;
    bar.add_button(L("ファイルの場所を開く"), showFolderResponse);
    bar.signal_response().connect(sigc::track_obj(
        [this, &bar, &text](int response) {
            if (response != showFolderResponse) {
                bar.set_visible(false);
                return;
            }
            if (!keptWorkspaceFolder) {
                return;
            }
            if (const auto failure = showFolder(*keptWorkspaceFolder)) {
                text.set_text(L("フォルダを開けませんでした: %@", *failure));
            }
        },
        *this));
    previewViews.workspaceNotice = &bar;
    previewViews.workspaceNoticeText = &text;
    return bar;
}

void AppDelegate::showKeptWorkspace(const KeptWorkspace& kept) {
    keptWorkspaceFolder =
        kept.path ? std::optional<std::filesystem::path>(kept.path->parent_path()) : std::nullopt;
    if (!previewViews.workspaceNotice || !previewViews.workspaceNoticeText) {
        return;
    }
    previewViews.workspaceNoticeText->set_text(keptWorkspaceText(kept));
    previewViews.workspaceNotice->set_response_sensitive(showFolderResponse,
                                                         keptWorkspaceFolder.has_value());
    previewViews.workspaceNotice->set_visible(true);
}

} // namespace quarnet
