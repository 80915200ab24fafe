// The CSS editor window's contents: the code editor pane beside (or above) the styles pane,
// and the status row.

#include "app/App.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/ControlItems.hpp"
#include "app/widgets/EditorSearchBar.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/MatchTable.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>
#include <gtkmm/overlay.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>

namespace quarnet {

namespace {

// Keeps the order of previewVariantItems(), so position N in the state drop-down stands for item N
// of that list. Sorting or filtering only one of them would make a choice name the wrong state.
std::vector<Glib::ustring> variantTitles() {
    std::vector<Glib::ustring> titles;
    for (const PopupItem& item : previewVariantItems()) {
        titles.emplace_back(item.title);
    }
    return titles;
}

// A secondary-colour label that never asks for more width than it is given.
Gtk::Label& makeNote(const std::string& text, const char* sizeClass, Pango::EllipsizeMode cut) {
    auto& note = *Gtk::make_managed<Gtk::Label>(text);
    note.add_css_class(sizeClass);
    note.add_css_class("dim-label");
    note.set_xalign(0);
    note.set_ellipsize(cut);
    // With ellipsizing on, this caps the natural width at about one character, so a long text is
    // cut instead of widening its pane. A label meant to fill its row needs hexpand as well, as
    // the status line sets.
    note.set_max_width_chars(1);
    return note;
}

} // namespace

// The widgets are managed, so their containers own them, and the caller has to put the returned
// box into one. The pointers stored in editorViews along the way own nothing.
Gtk::Widget& AppDelegate::buildEditorContents() {
    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);

    auto& split = *Gtk::make_managed<Gtk::Paned>(Gtk::Orientation::HORIZONTAL);
    split.set_wide_handle(false);
    split.set_vexpand(true);
    // The styles pane keeps its size as the window is resized; the code takes the rest.
    split.set_resize_start_child(true);
    // Neither side may be squeezed below its minimum, so the divider stops there. For the code
    // side, buildEditorPane sets that minimum with its size request.
    split.set_shrink_start_child(false);
    split.set_resize_end_child(false);
    split.set_shrink_end_child(false);
    editorViews.editorSplit = &split;
    split.set_start_child(buildEditorPane());
    Gtk::Widget& styles = buildStylesPane();
    split.set_end_child(styles);
    // A Paned gives up its reference when a child is taken out, which would destroy a managed
    // widget. This extra reference lets the styles pane leave the split and be put back.
    stylesPaneReference = GObjectPtr<GtkWidget>::ref(styles.gobj());
    content.append(split);

    auto& statusLine = makeNote(L("プレビュー内だけに反映 • 公開・同期は行いません"),
                                "quarnet-small", Pango::EllipsizeMode::END);
    // The text takes the spare width, which keeps the preview button at the far end of the row.
    statusLine.set_hexpand(true);
    editorViews.status = &statusLine;
    auto& statusRow =
        makeStack(Gtk::Orientation::HORIZONTAL,
                  {&statusLine,
                   &makeButton(L("プレビュー"), sigc::mem_fun(*this, &AppDelegate::showPreview))});
    statusRow.set_margin_start(12);
    statusRow.set_margin_end(12);
    statusRow.set_margin_top(6);
    statusRow.set_margin_bottom(8);
    content.append(statusRow);
    // The editor pane was not kept in a variable, so it is read back from the split; this has to
    // come after set_start_child.
    editorViews.areas = {split.get_start_child(), &styles, &statusRow};
    return content;
}

// The scroller is left without a child here; editorViews.editorScroll is how the code editor gets
// into it later. Controls that other methods update are created before their row, so that their
// addresses can be stored.
Gtk::Widget& AppDelegate::buildEditorPane() {
    auto& styles = makeButton(L("スタイル ▾"), sigc::mem_fun(*this, &AppDelegate::toggleStyles));
    editorViews.stylesButton = &styles;
    auto& fileRow = makeStack(
        Gtk::Orientation::HORIZONTAL,
        {&makeButton(L("CSS ファイル…"), sigc::mem_fun(*this, &AppDelegate::showCSSPicker)),
         &makeButton(L("追加 CSS"), sigc::mem_fun(*this, &AppDelegate::showOverrides)),
         &makeButton(L("読込…"), sigc::mem_fun(*this, &AppDelegate::openCSS)),
         &makeButton(L("再読込"), sigc::mem_fun(*this, &AppDelegate::reloadCSS)), &styles});

    auto& title = makeLabel(L("ローカル追加 CSS"), LabelWeight::bold);
    // Cutting in the middle keeps both the start and the end of a long title readable.
    title.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    title.set_hexpand(true);
    title.set_max_width_chars(1);
    editorViews.editorTitle = &title;
    auto& selectors = *Gtk::make_managed<ItemPicker>();
    setAccessibleName(selectors, L("セレクタ一覧"));
    // sigc::hide drops the signal's last argument, so pickRule is not told what was chosen and has
    // to find it out itself.
    selectors.signalChosen().connect(sigc::hide(sigc::mem_fun(*this, &AppDelegate::pickRule)));
    editorViews.navigator = &selectors;
    auto& titleRow = makeStack(
        Gtk::Orientation::HORIZONTAL,
        {&title, &selectors, &makeButton(L("コピー"), sigc::mem_fun(*this, &AppDelegate::copyCSS)),
         &makeButton(L("保存"), sigc::mem_fun(*this, &AppDelegate::saveCSS))});

    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    // Without horizontal scrolling the content's minimum width becomes the scroller's own, so a
    // child that cannot wrap or shrink would widen the whole pane.
    scroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller.set_has_frame(true);
    scroller.set_min_content_height(220);
    scroller.set_vexpand(true);
    editorViews.editorScroll = &scroller;

    auto& warning = *Gtk::make_managed<Gtk::Label>();
    warning.add_css_class("quarnet-brace-warning");
    warning.set_xalign(0);
    warning.set_ellipsize(Pango::EllipsizeMode::END);
    warning.set_max_width_chars(1);
    // A hidden widget takes no space, so the code area reaches the bottom of the pane until there
    // is something to warn about.
    warning.set_visible(false);
    editorViews.braceWarning = &warning;

    auto& search = *Gtk::make_managed<EditorSearchBar>();
    search.signalMatchSelected().connect(sigc::mem_fun(*this, &AppDelegate::takeEditorSelection));
    editorViews.search = &search;
    // Over the top of the code, as in GNOME's editors: opening it takes no height from a
    // window that has none to spare.
    search.set_valign(Gtk::Align::START);
    search.set_halign(Gtk::Align::END);
    search.set_margin_end(12);
    search.add_css_class("quarnet-floating-search");
    auto& codeArea = *Gtk::make_managed<Gtk::Overlay>();
    codeArea.set_child(scroller);
    codeArea.add_overlay(search);
    codeArea.set_vexpand(true);

    auto& pane = makeStack(Gtk::Orientation::VERTICAL,
                           {&fileRow, &titleRow, &buildFormatOffer(), &codeArea, &warning});
    pane.set_margin(10);
    // The request leaves out the margins: with 10 on each side the pane needs at least 10 + 470 +
    // 10 = 490 pixels of width. The -1 leaves the height to the content.
    pane.set_size_request(470, -1);
    return pane;
}

Gtk::Widget& AppDelegate::buildStylesPane() {
    auto& body = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    pin(body, 10);
    editorViews.stylesBody = &body;
    body.append(buildStylesHeader());
    body.append(buildPropertyTabs());

    auto& pane = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    pane.add_css_class("quarnet-styles-pane");
    pane.append(body);
    editorViews.stylesPane = &pane;

    // This picker is not put into a container here, so no parent would own it; the member does,
    // and building the pane again replaces it.
    sources = std::make_unique<ItemPicker>();
    sources->addItem(L("CSS ソース — 要素を選択してください"));
    sources->signalChosen().connect(sigc::hide(sigc::mem_fun(*this, &AppDelegate::pickSource)));
    return pane;
}

Gtk::Widget& AppDelegate::buildStylesHeader() {
    auto& field = *Gtk::make_managed<Gtk::Entry>();
    field.set_placeholder_text(L("選択した要素のセレクタ"));
    // An entry asks for a much wider default, which would set a floor under the width of the
    // styles pane.
    field.set_width_chars(4);
    setAccessibleName(field, L("選択した要素のセレクタ"));
    field.signal_activate().connect(sigc::mem_fun(*this, &AppDelegate::selectTyped));
    editorViews.selector = &field;

    auto& states = *Gtk::make_managed<Gtk::DropDown>(variantTitles());
    // No element is selected while the window is being built, so there is no state to fix yet; the
    // picker has to be enabled once there is.
    states.set_sensitive(false);
    states.set_tooltip_text(L("選択要素の状態をプレビューに固定します。元サイトは変更しません。"));
    setAccessibleName(states, L("プレビューする状態"));
    connectUserSelection(states, sigc::mem_fun(*this, &AppDelegate::changePreviewVariant));
    editorViews.variantPicker = &states;

    auto& matchPopup = *Gtk::make_managed<ItemPicker>();
    matchPopup.addItem(L("一致ルール"));
    setAccessibleName(matchPopup, L("一致ルール"));
    matchPopup.signalChosen().connect(sigc::hide(sigc::mem_fun(*this, &AppDelegate::pickMatch)));
    editorViews.matches = &matchPopup;

    MatchTable& table = makeMatchTable();
    table.setAccessibleName(L("一致ルールの一覧"));
    editorViews.matchTable = &table;

    auto& information = makeNote(L("ページの要素を選ぶと、一致する CSS を表示します。"),
                                 "quarnet-small", Pango::EllipsizeMode::MIDDLE);
    information.set_wrap(true);
    // Selectors and file names can be long and have no spaces, so lines may also break inside a
    // word.
    information.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    // The limit works only because the label both wraps and ellipsizes: text beyond two lines is
    // cut in the middle.
    information.set_lines(2);
    editorViews.sourceInfo = &information;

    auto& hint = makeNote("", "quarnet-tiny", Pango::EllipsizeMode::END);
    editorViews.inspectorHint = &hint;

    auto& header = makeStack(Gtk::Orientation::VERTICAL,
                             {&makeLabel(L("スタイル · Styles"), LabelWeight::bold), &field,
                              &states, &matchPopup, &table, &information, &hint});
    // Beside the tabs the header takes a fixed share of the width whatever its texts would
    // like; a scrolled window that never scrolls and asks for no more than its content's
    // minimum gives it exactly the width the layout sets.
    auto& frame = *Gtk::make_managed<Gtk::ScrolledWindow>();
    frame.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::NEVER);
    frame.set_propagate_natural_width(false);
    // Nothing scrolls here, so the full height has to be asked for, or the lower controls could be
    // cut off.
    frame.set_propagate_natural_height(true);
    frame.set_has_frame(false);
    frame.set_child(header);
    // The stored pointer names the frame, not the stack inside it, because the header's width has
    // to be set on the frame to take effect.
    editorViews.stylesHeader = &frame;
    return frame;
}

} // namespace quarnet
