// The stylesheet picker and the sources popup in the real controller, on a page with two
// files named style.css in different folders, an inline block, an @import child and a
// stylesheet of another origin that the page cannot read.

#include "app/widgets/ItemPicker.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GObjectPtr.hpp"
#include "stylesheets/CSSSourcePicker.hpp"
#include "stylesheets/model/SourcePickerModel.hpp"
#include "tests/app/StylesheetTestSupport.hpp"

#include <algorithm>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listview.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/selectionmodel.h>
#include <gtkmm/window.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// Follows a stylesheet from the page's source records into the picker or the popup and on to an
// opened copy, a refusal in the status line or no change at all. The picker and the popup work on
// the controller's sourceRecords, but a picker row is a position in the filtered list and shifts
// with each search, so the tests look rows up by record key. Opening a copy is asynchronous:
// success is awaited, while a refusal is checked again after a round trip.
constexpr const char* noMatch = "一致する CSS がありません";

class SourcePickerTest : public testing::StylesheetFixture {
protected:
    // The picker belongs to the controller, and cssPicker becomes null once Return, Escape or
    // confirm closes it. Tests then ask the controller and no longer use this reference.
    CSSSourcePicker& openPicker() {
        controller().showCSSPicker();
        EXPECT_NE(controller().cssPicker, nullptr);
        return *controller().cssPicker;
    }

    // The captions the list shows, row by row.
    static std::vector<std::string> captions(const CSSSourcePicker& picker) {
        // Reads the model behind the list and not its widgets, so rows scrolled out of view are
        // included as well.
        GListModel* model = G_LIST_MODEL(picker.list().get_model()->gobj());
        std::vector<std::string> texts;
        for (guint position = 0; position < g_list_model_get_n_items(model); ++position) {
            // g_list_model_get_item hands over a reference of its own; adopting it releases it
            // once without adding another.
            const auto item =
                GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(model, position)));
            texts.emplace_back(gtk_string_object_get_string(GTK_STRING_OBJECT(item.get())));
        }
        return texts;
    }

    static std::vector<std::string> lines(const std::string& caption) {
        // Splits at the first line break only: "a\nb" gives "a" and "b". Without a break the whole
        // caption is the first line and the second is empty.
        const auto lineBreak = caption.find('\n');
        return {caption.substr(0, lineBreak),
                lineBreak == std::string::npos ? "" : caption.substr(lineBreak + 1)};
    }

    static void search(CSSSourcePicker& picker, const std::string& query) {
        // The tests read the rows straight after this call, so the filter has to run while the
        // text is being set and not after a typing delay.
        picker.searchField().set_text(query);
    }

    // A key press as the search field's capture-phase key handling receives it. GTK offers no
    // public way to synthesise key events, so the press starts at the field's key controller.
    static bool pressKey(CSSSourcePicker& picker, guint keyval) {
        GListModel* controllers =
            gtk_widget_observe_controllers(GTK_WIDGET(picker.searchField().gobj()));
        // The observed list is also returned with its own reference, which is released here when
        // the function returns.
        const auto owned = GObjectPtr<GListModel>::adopt(controllers);
        gboolean handled = FALSE;
        // Stops at the first controller that handles the key, as a real key press would.
        for (guint index = 0; index < g_list_model_get_n_items(controllers) && !handled; ++index) {
            const auto controller =
                GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(controllers, index)));
            // A search entry may carry other key controllers of its own, so only those in the
            // capture phase are tried.
            if (GTK_IS_EVENT_CONTROLLER_KEY(controller.get()) &&
                gtk_event_controller_get_propagation_phase(
                    GTK_EVENT_CONTROLLER(controller.get())) == GTK_PHASE_CAPTURE) {
                // Emitting by name passes key value, key code and modifiers, then the place for
                // the returned boolean. Code and modifiers are zero, so the handler has to go by
                // the key value.
                g_signal_emit_by_name(controller.get(), "key-pressed", keyval, 0u,
                                      static_cast<GdkModifierType>(0), &handled);
            }
        }
        return handled;
    }

    [[nodiscard]] std::optional<std::size_t> rowOf(const CSSSourcePicker& picker,
                                                   const std::optional<SourceRecord>& record) {
        // Compares keys, since two stylesheets can share a file name. An absent record, or one the
        // search has filtered out, gives nullopt.
        for (std::size_t row = 0; row < picker.filtered().size(); ++row) {
            if (record && picker.filtered()[row].key == record->key) {
                return row;
            }
        }
        return std::nullopt;
    }
};

TEST_F(SourcePickerTest, EveryStylesheetIsListedWithTwoLineCaptionsAndFoundByItsFullName) {
    ASSERT_TRUE(openSite());
    CSSSourcePicker& picker = openPicker();
    EXPECT_TRUE(picker.window().get_visible());
    EXPECT_TRUE(picker.window().get_modal());
    EXPECT_EQ(picker.window().get_transient_for(), controller().window.get());
    EXPECT_EQ(picker.window().get_title().raw(), L("CSS ファイル — 仮想コピーを開く"));
    EXPECT_TRUE(controller().isShowingDialog());
    // Checks order as well as content: the rows below are expected in the page's own order.
    ASSERT_EQ(picker.records(), controller().sourceRecords);

    // With an empty search every record is listed: inline, unreadable and imported ones too.
    std::vector<std::string> all = captions(picker);
    ASSERT_EQ(all.size(), controller().sourceRecords.size());
    for (std::size_t row = 0; row < all.size(); ++row) {
        EXPECT_EQ(all[row], SourcePicker::title(picker.filtered()[row]));
    }
    const auto blockedRow = rowOf(picker, source("/remote/blocked.css"));
    const auto importRow = rowOf(picker, source("/theme/parts/base.css"));
    ASSERT_TRUE(blockedRow && importRow);
    // The first caption line is the file name with its state, the second the full address. Here
    // the state alone shows that the sheet cannot be opened for editing.
    EXPECT_EQ(lines(all[*blockedRow])[0], "blocked.css · " + L("取得不可"));
    EXPECT_EQ(lines(all[*importRow])[0], "base.css · " + L("@import · 参照のみ"));
    EXPECT_EQ(picker.selectedRow(), 0u);
    // The detail label shows the very text the search runs on, so the user can see why a row
    // matched.
    EXPECT_EQ(picker.detail().get_text().raw(), SourcePicker::searchable(picker.filtered()[0]));

    // Two files named style.css: equal first lines, the full addresses tell them apart.
    search(picker, "style.css");
    const auto styles = captions(picker);
    // Both matches keep the page's order, the theme sheet before the child sheet, which the
    // address checks and the next test rely on.
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(lines(styles[0])[0], "style.css · " + L("仮想編集"));
    EXPECT_EQ(lines(styles[0])[0], lines(styles[1])[0]);
    EXPECT_EQ(lines(styles[0])[1], server->url("/site/theme/style.css"));
    EXPECT_EQ(lines(styles[1])[1], server->url("/site/child/style.css"));

    search(picker, "/child/");
    ASSERT_EQ(picker.filtered().size(), 1u);
    EXPECT_EQ(picker.filtered()[0], source("/site/child/style.css"));

    search(picker, "   ");
    EXPECT_EQ(captions(picker), all) << "a query of spaces is no query";

    search(picker, "nothing-is-called-this");
    EXPECT_TRUE(captions(picker).empty());
    EXPECT_EQ(picker.selectedRow(), std::nullopt);
    EXPECT_EQ(picker.detail().get_text().raw(), L(noMatch));
    // The key counts as handled although there is nothing to choose, so it does not travel on to
    // other handlers.
    EXPECT_TRUE(pressKey(picker, GDK_KEY_Return));
    EXPECT_EQ(controller().cssPicker.get(), &picker) << "Return with no row leaves it open";
    EXPECT_TRUE(picker.window().get_visible());

    // Asking again only brings the open picker forward.
    controller().showCSSPicker();
    // The same address means that no second picker was built in place of the open one.
    EXPECT_EQ(controller().cssPicker.get(), &picker);
}

TEST_F(SourcePickerTest, TheSelectionFollowsTheStylesheetAcrossSearchesAndKeysChooseByIdentity) {
    ASSERT_TRUE(openSite());
    CSSSourcePicker& picker = openPicker();
    const auto child = source("/site/child/style.css");
    const auto imported = source("/site/theme/parts/base.css");
    const auto inlineBlock = inlineSource();
    ASSERT_TRUE(child && imported && inlineBlock);

    // Selects by the row in the full list; after the search the child sheet is row 1 of two. The
    // checks below ask for both the same record and the new number.
    picker.selectRow(rowOf(picker, child));
    search(picker, "style.css");
    EXPECT_EQ(picker.selectedRow(), rowOf(picker, child)) << "the same stylesheet, another row";
    EXPECT_EQ(picker.selectedRow(), 1u);
    EXPECT_EQ(picker.detail().get_text().raw(), *child->name);
    search(picker, "/theme/");
    EXPECT_EQ(picker.selectedRow(), 0u) << "filtered out: the first row";
    // Restores the full list, because the rows looked up next are positions in it.
    search(picker, "");

    // The import comes right before the inline block in the page's order.
    const auto importRow = rowOf(picker, imported);
    ASSERT_TRUE(importRow);
    // Down moves by exactly one row, so the test holds only while the two are neighbours; the
    // order is checked before it is relied on.
    ASSERT_EQ(rowOf(picker, inlineBlock), *importRow + 1);
    picker.selectRow(importRow);
    // The list selection moves although the key arrives at the search field, so the user can type
    // and choose without changing focus.
    EXPECT_TRUE(pressKey(picker, GDK_KEY_Down));
    EXPECT_TRUE(pressKey(picker, GDK_KEY_Return));

    EXPECT_EQ(controller().cssPicker, nullptr);
    EXPECT_FALSE(controller().isShowingDialog());
    // The picker closes at once, but the copy opens only after the page has supplied its text.
    ASSERT_TRUE(runUntil([&] { return controller().tabState().activeSource == inlineBlock->key; }));
    // The expected text is read from the page itself, so the editor must hold the inline block
    // exactly as the document has it.
    const auto inlineText = inBridge("document.querySelector('style').textContent");
    ASSERT_TRUE(inlineText && inlineText->is_string());
    EXPECT_EQ(controller().editorText(), inlineText->get<std::string>());
    EXPECT_TRUE(controller().code->hasFocus());
}

TEST_F(SourcePickerTest, EscapeClosesWithNothingChangedAndTheCodeEditorFocused) {
    ASSERT_TRUE(openSite());
    const auto child = source("/site/child/style.css");
    ASSERT_TRUE(child);
    ASSERT_TRUE(openCopy(copyOf(*child, ".pair")));
    // Editor text, selection, drafts, overrides and context are copied before the picker opens,
    // since Escape must leave each of them as it was.
    const std::string text = controller().editorText();
    const TextRange selection = controller().code->selection();
    const auto drafts = controller().tabState().virtualCache;
    const std::string overrides = controller().tabState().overrideCSS;
    const auto context = controller().tabState().context;

    // Somewhere else in the editor window, so that the way back is seen.
    controller().editorViews.stylesButton->grab_focus();
    // Unless focus has really left the editor, the focus check after Escape would pass without the
    // picker doing anything.
    ASSERT_FALSE(controller().code->hasFocus());

    CSSSourcePicker& picker = openPicker();
    // Changes the filter before leaving, so that closing is tried on a picker that has been used.
    search(picker, "theme");
    EXPECT_TRUE(pressKey(picker, GDK_KEY_Escape));

    EXPECT_EQ(controller().cssPicker, nullptr);
    EXPECT_FALSE(controller().isShowingDialog());
    EXPECT_TRUE(controller().code->hasFocus());
    EXPECT_EQ(controller().editorText(), text);
    EXPECT_EQ(controller().code->selection(), selection);
    EXPECT_EQ(controller().tabState().activeSource, child->key);
    EXPECT_EQ(controller().tabState().selector, ".pair");
    EXPECT_EQ(controller().tabState().context, context);
    EXPECT_EQ(controller().tabState().virtualCache, drafts);
    EXPECT_EQ(controller().tabState().overrideCSS, overrides);
}

TEST_F(SourcePickerTest, AStylesheetThePageCannotReadIsNeitherOpenedFromThePickerNorThePopup) {
    ASSERT_TRUE(openSite());
    // A selection fills the sources popup.
    inBridge("window.__quarnet.select('#remote')");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#remote"; }));
    const auto blocked = source("/remote/blocked.css");
    ASSERT_TRUE(blocked);
    EXPECT_FALSE(blocked->readable);

    CSSSourcePicker& picker = openPicker();
    // An unreadable record can be selected like any other; it is refused only on confirming, which
    // still closes the picker.
    picker.selectRow(rowOf(picker, blocked));
    picker.confirm();
    EXPECT_EQ(controller().editorViews.status->get_text().raw(),
              L("この CSS は取得できません。追加 CSS を利用してください。"));
    EXPECT_EQ(controller().cssPicker, nullptr);

    const auto& records = controller().sourceRecords;
    // The position counts from 0 in sourceRecords, while popup item 0 is the prompt: record 0 is
    // item 1, hence the + 1 when selecting.
    const auto position = std::find(records.begin(), records.end(), *blocked) - records.begin();
    ASSERT_EQ(controller().sources->size(), records.size() + 1);
    controller().sources->selectIndex(static_cast<std::size_t>(position) + 1);
    controller().pickSource();
    // The popup words its refusal differently from the picker, so this text cannot be left over
    // from the confirm above.
    EXPECT_EQ(controller().editorViews.status->get_text().raw(),
              L("この CSS はアクセス制限で取得できません。追加 CSS を利用してください。"));
    // Leaves time for a copy opened by mistake to arrive before activeSource is checked.
    roundTrip();
    EXPECT_FALSE(controller().tabState().activeSource);

    // A readable one opens from the popup.
    const auto theme = source("/site/theme/style.css");
    const auto themePosition = std::find(records.begin(), records.end(), *theme) - records.begin();
    controller().sources->selectIndex(static_cast<std::size_t>(themePosition) + 1);
    controller().pickSource();
    EXPECT_TRUE(runUntil([&] { return controller().tabState().activeSource == theme->key; }));
}

TEST_F(SourcePickerTest, AChoiceMadeAfterThePageChangedIsRefused) {
    ASSERT_TRUE(openSite());
    CSSSourcePicker& picker = openPicker();
    // The preselected first row is an ordinary readable sheet, so the refusal below cannot come
    // from missing access.
    ASSERT_EQ(picker.filtered().front(), source("/site/theme/style.css"));

    // Only the query differs, so the new page has the same stylesheets by path. The open picker
    // still holds records of the old document, and choosing one must be refused even so.
    ASSERT_TRUE(navigateTo(server->url("/site/page.html?again")));
    picker.confirm();
    EXPECT_EQ(controller().editorViews.status->get_text().raw(),
              L("ページが切り替わりました。CSS ファイルを選び直してください。"));
    roundTrip();
    // Checked after a round trip, because the status text alone would not show that nothing was
    // opened as well.
    EXPECT_FALSE(controller().tabState().activeSource);
}

} // namespace
} // namespace quarnet
