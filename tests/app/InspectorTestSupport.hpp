#pragma once

// The inspector, state and element-action tests: the real controller and windows against
// the small pages of tests/fixtures/inspector, served by a local HTTP server.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "css/TextRange.hpp"
#include "tests/app/PreviewTestSupport.hpp"
#include "tests/support/MainLoop.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace quarnet::testing {

class InspectorFixture : public PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        server = std::make_unique<TestHTTPServer>(std::string(QUARNET_FIXTURES) + "/inspector");
    }

    [[nodiscard]] CSSEditorView& editor() const { return *controller().code; }
    [[nodiscard]] std::string code() const { return controller().code->text(); }

    // A new document in the editor, as opening a file puts it there; the page gets it too.
    void load(const std::string& css) { controller().replaceCode(css, Undo::discardHistory); }

    // The user puts the caret at the first occurrence of `marker` in the code.
    void putCaretAt(const std::string& marker) {
        const std::string text = code();
        const auto at = text.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        editor().grabFocus();
        editor().select(TextRange{static_cast<std::int64_t>(at), 0});
    }

    // Selects the element through the page's bridge, as a click in edit mode does.
    [[nodiscard]] bool selectInPage(const std::string& selector) {
        inBridge("window.__quarnet.select(" + nlohmann::json(selector).dump() + ")");
        return runUntil([&] { return controller().tabState().element == selector; });
    }

    [[nodiscard]] bool waitForComputed(const std::string& selector, const std::string& property,
                                       const std::string& value) {
        return runUntil([&] { return computedStyle(selector, property) == value; });
    }

    [[nodiscard]] bool waitForCode(const std::string& text) {
        return runUntil([&] { return code() == text; });
    }

    [[nodiscard]] Gtk::Entry& field(const std::string& property) const {
        return *controller().editorViews.inspector.at(property).field;
    }

    // The user types into a field: the field has the focus, and its text changes as typing
    // changes it.
    void typeInto(const std::string& property, const std::string& text) {
        Gtk::Entry& entry = field(property);
        if (!isFocusedField(entry)) {
            entry.grab_focus();
        }
        entry.set_text(text);
    }

private:
    static bool isFocusedField(Gtk::Entry& entry) {
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(entry.gobj()));
        GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
        return focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(entry.gobj()));
    }
};

} // namespace quarnet::testing
