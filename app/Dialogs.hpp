#pragma once

// The controller's modal dialogs. GTK has no sheets: a dialog is a separate window, modal
// and transient for the window it belongs to, and its answer arrives later through a
// callback. While a dialog or file chooser is open it counts on its controller
// (isShowingDialog), and a controller that goes away closes its dialogs unanswered.

#include <filesystem>
#include <functional>
#include <gtkmm/dialog.h>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class MessageDialog;
class Window;
} // namespace Gtk

namespace quarnet {

class AppDelegate;

// Shows `dialog`, a managed (Gtk::make_managed) message dialog, and runs `answer` once with
// its response; the dialog is destroyed when it answers. Escape and the close button
// answer Gtk::ResponseType::DELETE_EVENT.
void presentDialog(AppDelegate& controller, Gtk::MessageDialog& dialog,
                   std::function<void(Gtk::ResponseType)> answer);

// A question with a safe way out: Cancel (or the safe choice named by declineTitle) and one
// button that goes ahead.
struct Confirmation {
    std::string question;
    std::string detail;
    std::string acceptTitle;
    Gtk::MessageType kind = Gtk::MessageType::QUESTION;
    // Empty: "キャンセル".
    std::string declineTitle;
};

// Asks, modal on `parent`; `accepted` runs only when the user goes ahead, `declined` (when
// given) on any other answer. Return answers Cancel, the safe choice.
void confirm(AppDelegate& controller, Gtk::Window& parent, const Confirmation& confirmation,
             std::function<void()> accepted, std::function<void()> declined = {});

enum class FileChooserAction { open, save };

// One entry of a chooser's type filter.
struct FileFilterSpec {
    std::string name;
    std::vector<std::string> mimeTypes;
    std::vector<std::string> patterns;
};

struct FileChoice {
    FileChooserAction action = FileChooserAction::open;
    std::string title;
    FileFilterSpec filter;
    // Save: the file name offered, and the folder shown first when known.
    std::string proposedName;
    std::optional<std::filesystem::path> folder;
};

// The chosen file, or none when the chooser was cancelled or gave no local file.
using FileAnswer = std::function<void(std::optional<std::filesystem::path>)>;

// Asks for a file with the platform's chooser, modal on `parent`.
void chooseFile(AppDelegate& controller, Gtk::Window& parent, const FileChoice& choice,
                FileAnswer answer);

// CSS files: the platform's type for the extension "css" (text/css), or plain text where
// the system knows no such type; files named *.css always pass.
[[nodiscard]] FileFilterSpec cssFileFilter();

// Tests answer file choosers through this seam: native choosers run outside the process
// (portals) or in nested loops that a test under Xvfb cannot drive. While set, chooseFile
// hands every request to it instead; the answer may come later, and the request counts as
// an open dialog until it does.
using FileChooserOverride = std::function<void(const FileChoice&, FileAnswer)>;
void setFileChooserOverride(FileChooserOverride override);

// Closes the controller's open dialogs and choosers without answering them.
void closeDialogs(AppDelegate& controller);

} // namespace quarnet
