#pragma once

#include "app/App.hpp"
#include "app/Dialogs.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <gtkmm/dialog.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Gtk {
class Application;
class MessageDialog;
} // namespace Gtk

namespace quarnet::testing {

// Base of the controller tests: the real controller with its real windows, a fresh one for
// every test, on the test binary's one registered application. The data folder
// ($XDG_DATA_HOME/<application id>) is emptied around every test, so files written before
// launch() are all the start-up sequence finds.
//
// File choosers are answered by the test (fileChooserRequest / answerFileChooser): the
// platform's choosers cannot be driven under Xvfb. Message dialogs are the real ones.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the data folder, e.g. "draft.css"; call before launch().
    void writeDataFile(const std::filesystem::path& relativePath, std::string_view bytes);
    // Runs the start-up sequence, as the first activation of the application does, showing
    // both windows at once unless launchWaitsForFirstPage is set.
    void launch();
    bool launchWaitsForFirstPage = false;

    [[nodiscard]] AppDelegate& controller() const { return *delegate; }
    [[nodiscard]] static Gtk::Application& application();

    // Types into the active code editor as key presses do: each character is committed
    // through the editor's input method.
    void typeText(std::string_view text);

    // The visible message dialog, if one is open.
    [[nodiscard]] static Gtk::MessageDialog* openDialog();
    // Answers the open message dialog as one of its buttons (or Escape, DELETE_EVENT) does;
    // false when none is open.
    bool respondToDialog(Gtk::ResponseType response);
    // Presses Return in the open message dialog, which activates its default button.
    bool pressReturnInDialog();

    // The file chooser request waiting for an answer, if any.
    [[nodiscard]] const std::optional<FileChoice>& fileChooserRequest() const {
        return chooserRequest;
    }
    // Answers the waiting request with a file, or cancels it with none; false when no request
    // waits.
    bool answerFileChooser(std::optional<std::filesystem::path> file);

    // A temporary folder of this test's own, removed afterwards.
    [[nodiscard]] const std::filesystem::path& temporaryFolder() const { return folder; }

private:
    std::unique_ptr<AppDelegate> delegate;
    std::optional<FileChoice> chooserRequest;
    FileAnswer chooserAnswer;
    std::filesystem::path folder;
};

// The whole file, or none when it cannot be read.
[[nodiscard]] std::optional<std::string> fileBytes(const std::filesystem::path& file);

} // namespace quarnet::testing
