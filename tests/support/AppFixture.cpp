#include "tests/support/AppFixture.hpp"

#include "QuarnetConfig.hpp"
#include "app/CSSEditorView.hpp"
#include "tabs/model/WorkspaceFile.hpp"

#include <fstream>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/messagedialog.h>
#include <iterator>
#include <string>
#include <system_error>

namespace quarnet::testing {

namespace {

// Through the error_code nothing is thrown out of SetUp or TearDown, and a folder that does not
// exist is no error.
void removeFolder(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

// Lets pending main-loop work finish (disposals, WebKit's IPC), without waiting for more.
void drainMainLoop() {
    // FALSE keeps an iteration from blocking, so the loop ends once nothing is ready. The limit
    // ends it when sources keep making new work.
    for (int iteration = 0; iteration < 10000 && g_main_context_iteration(nullptr, FALSE);
         ++iteration) {
    }
}

} // namespace

Gtk::Application& AppFixture::application() {
    // GLib caches $XDG_DATA_HOME on first use, so the data folder is the same for the whole
    // binary (the test main points it at a temporary folder); SetUp empties it instead.
    static const Glib::RefPtr<Gtk::Application> shared = [] {
        // NON_UNIQUE keeps test binaries running at the same time from finding each other as one
        // application.
        auto created = Gtk::Application::create(std::string(config::applicationID) + ".Tests",
                                                Gio::Application::Flags::NON_UNIQUE);
        // Registering runs the application's startup without entering its main loop.
        created->register_application();
        return created;
    }();
    return *shared;
}

void AppFixture::SetUp() {
    removeFolder(dataDirectory());
    // g_mkdtemp writes the final name over the X characters, hence a modifiable string; the result
    // points into it and is copied to folder below.
    std::string pattern = (std::filesystem::path(g_get_tmp_dir()) / "quarnet-test-XXXXXX").string();
    const char* created = g_mkdtemp(pattern.data());
    ASSERT_NE(created, nullptr);
    folder = created;
    setFileChooserOverride([this](const FileChoice& choice, FileAnswer answer) {
        chooserRequest = choice;
        chooserAnswer = std::move(answer);
    });
    delegate = std::make_unique<AppDelegate>(application());
}

void AppFixture::TearDown() {
    // The replacement captures this fixture, so it is removed before anything it writes to.
    setFileChooserOverride({});
    // An unanswered request counts on the controller: it goes first.
    chooserAnswer = {};
    chooserRequest.reset();
    delegate.reset();
    // Runs once the controller is gone but while its folders still exist, so late work finds its
    // files.
    drainMainLoop();
    removeFolder(dataDirectory());
    removeFolder(folder);
}

void AppFixture::writeDataFile(const std::filesystem::path& relativePath, std::string_view bytes) {
    const std::filesystem::path file = dataDirectory() / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void AppFixture::launch() {
    // The tests work in both windows at once; the wait for the first page has a test of its own.
    delegate->windowsAfterFirstPage = launchWaitsForFirstPage;
    delegate->applicationDidFinishLaunching();
}

void AppFixture::typeText(std::string_view text) {
    CSSEditorView* editor = delegate->code;
    ASSERT_NE(editor, nullptr);
    editor->grabFocus();
    GtkIMContext* inputMethod = editor->inputMethod();
    ASSERT_NE(inputMethod, nullptr);
    const std::string whole(text);
    // Steps by character and not by byte: "é" is two bytes but one commit. The text must be valid
    // UTF-8 and ends at the first NUL.
    for (const char* character = whole.c_str(); *character;
         character = g_utf8_next_char(character)) {
        const char* next = g_utf8_next_char(character);
        const std::string typed(character, next);
        g_signal_emit_by_name(inputMethod, "commit", typed.c_str());
    }
}

Gtk::MessageDialog* AppFixture::openDialog() {
    for (Gtk::Window* toplevel : Gtk::Window::list_toplevels()) {
        // Toplevels that are hidden but not yet destroyed are passed over.
        if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(toplevel);
            dialog && dialog->get_visible()) {
            return dialog;
        }
    }
    return nullptr;
}

bool AppFixture::respondToDialog(Gtk::ResponseType response) {
    Gtk::MessageDialog* dialog = openDialog();
    if (!dialog) {
        return false;
    }
    dialog->response(response);
    return true;
}

bool AppFixture::pressReturnInDialog() {
    Gtk::MessageDialog* dialog = openDialog();
    if (!dialog) {
        return false;
    }
    // What the Return key binding of every GtkWindow emits.
    g_signal_emit_by_name(dialog->gobj(), "activate-default");
    return true;
}

bool AppFixture::answerFileChooser(std::optional<std::filesystem::path> file) {
    if (!chooserRequest) {
        return false;
    }
    // Request and answer are cleared before the call, because the answer may open another chooser.
    // Clearing afterwards would wipe the new request.
    chooserRequest.reset();
    FileAnswer answer = std::move(chooserAnswer);
    chooserAnswer = {};
    answer(std::move(file));
    return true;
}

std::optional<std::string> fileBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

} // namespace quarnet::testing
