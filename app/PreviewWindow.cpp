// The preview window's contents: the navigation row, the tab strip and the mode row above
// the preview pane, and the breadcrumb row below it.

#include "app/App.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/ControlItems.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/PreviewHolder.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <sigc++/adaptors/track_obj.h>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// The address field's example; any well-formed address would do.
constexpr const char* addressExample = "https://example.com";

// The box is checked before any caller can connect to its toggled signal, so this first change
// never reaches toggleCSS or toggleSpacing.
Gtk::CheckButton& makeCheckBox(const std::string& title) {
    auto& box = *Gtk::make_managed<Gtk::CheckButton>(title);
    box.set_active(true);
    setAccessibleName(box, title);
    return box;
}

} // namespace

// Widgets from make_managed belong to the container they are put in, so the plain pointers stored
// in previewViews hold only as long as the window's widget tree. The web view has to be set before
// this runs, since the last step hands it to the holder. The caller receives the root box and has
// to place it.
Gtk::Widget& AppDelegate::buildPreviewContents() {
    auto& field = *Gtk::make_managed<Gtk::Entry>();
    field.set_placeholder_text(addressExample);
    field.set_hexpand(true);
    // The small character width below keeps the entry's own minimum low, so these 120 pixels are
    // the floor in a narrow window; hexpand gives the field the row's spare width.
    field.set_size_request(120, -1);
    field.set_width_chars(4);
    field.set_input_purpose(Gtk::InputPurpose::URL);
    field.signal_activate().connect(sigc::mem_fun(*this, &AppDelegate::navigate));
    // Screen readers get names where the window shows only an example or a symbol.
    setAccessibleName(field, L("ページのアドレス"));
    field.set_tooltip_text(L("ページのアドレス"));
    previewViews.address = &field;
    auto& reload = makeButton("↻", sigc::mem_fun(*this, &AppDelegate::reloadOrStop));
    setAccessibleName(reload, L("ページを再読込"));
    reload.set_tooltip_text(L("ページを再読込"));
    previewViews.reloadButton = &reload;
    auto& openPage = makeButton("HTML…", sigc::mem_fun(*this, &AppDelegate::openHTML));
    setAccessibleName(openPage, L("HTML を開く…"));
    openPage.set_tooltip_text(L("HTML を開く…"));
    auto& navigationRow = makeStack(
        Gtk::Orientation::HORIZONTAL,
        {&makeButton(L("サンプル"), sigc::mem_fun(*this, &AppDelegate::showDemo)), &openPage,
         &field, &makeButton(L("移動"), sigc::mem_fun(*this, &AppDelegate::navigate)), &reload});

    Gtk::Widget* tabBar = makeTabBar();
    tabBar->set_hexpand(true);

    auto& modes =
        *Gtk::make_managed<SegmentedControl>(std::vector<std::string>{L("ブラウズ"), L("編集")});
    // Segments count from 0, so 1 is the editing mode. It is selected before changeMode is
    // connected, which keeps the initial choice from running the handler.
    modes.selectSegment(1);
    setAccessibleName(modes, L("モード"));
    modes.signalChanged().connect(sigc::mem_fun(*this, &AppDelegate::changeMode));
    previewViews.mode = &modes;

    // Copies the titles into the string type the drop-down takes. Both calls must give iterators
    // into the same sequence, or the range is invalid.
    std::vector<Glib::ustring> widthTitles(previewWidthTitles().begin(),
                                           previewWidthTitles().end());
    auto& widths = *Gtk::make_managed<Gtk::DropDown>(widthTitles);
    setAccessibleName(widths, L("プレビューの幅"));
    widths.set_tooltip_text(L("プレビューの幅"));
    connectUserSelection(widths, sigc::mem_fun(*this, &AppDelegate::changeWidth));
    previewViews.widthPicker = &widths;

    auto& applyChanges = makeCheckBox(L("変更を反映"));
    // The lambda holds a bare this; track_obj ties the slot to the delegate, so it goes quiet once
    // the delegate is destroyed. Capturing applyChanges by reference is valid after this method
    // returns, because it refers to the widget itself, which is alive whenever it emits.
    applyChanges.signal_toggled().connect(sigc::track_obj(
        [this, &applyChanges] {
            // setActiveSilently also emits toggled. Without this test, bringing the box in line
            // with the state would run toggleCSS as if the user had clicked.
            if (!isProgramChange(applyChanges)) {
                toggleCSS();
            }
        },
        *this));
    previewViews.compare = &applyChanges;

    auto& showSpacing = makeCheckBox(L("余白"));
    showSpacing.set_tooltip_text(
        L("選択要素の外側（マージン）と内側（パディング）の CSS 寸法を表示"));
    showSpacing.signal_toggled().connect(sigc::track_obj(
        [this, &showSpacing] {
            if (!isProgramChange(showSpacing)) {
                toggleSpacing();
            }
        },
        *this));
    previewViews.spacing = &showSpacing;

    // "CSS" sits next to the editor window's own name; the screen reader hears what it does.
    auto& showCSS = makeButton("CSS", sigc::mem_fun(*this, &AppDelegate::showEditor));
    setAccessibleName(showCSS, L("CSS エディタを表示"));
    showCSS.set_tooltip_text(L("CSS エディタを表示"));
    auto& modeRow = makeStack(Gtk::Orientation::HORIZONTAL,
                              {&modes, &widths, &applyChanges, &showSpacing, &showCSS});

    auto& top = makeStack(Gtk::Orientation::VERTICAL, {&navigationRow, tabBar, &modeRow});
    top.set_margin_top(10);
    top.set_margin_start(12);
    top.set_margin_end(12);

    // Preview pane: the ancestor row above the scrolling web-view holder.
    auto& ancestors = *Gtk::make_managed<ItemPicker>();
    ancestors.addItem(L("編集モードで要素を選択"));
    setAccessibleName(ancestors, L("要素の階層"));
    // sigc::hide drops the signal's argument, so pickAncestor is called without the chosen
    // position.
    ancestors.signalChosen().connect(sigc::hide(sigc::mem_fun(*this, &AppDelegate::pickAncestor)));
    previewViews.ancestorPicker = &ancestors;
    auto& ancestorRow = makeStack(Gtk::Orientation::HORIZONTAL,
                                  {&makeLabel(L("要素の階層"), LabelWeight::bold), &ancestors});
    ancestorRow.set_margin_top(6);
    ancestorRow.set_margin_start(12);
    ancestorRow.set_margin_end(12);

    auto& holder = *Gtk::make_managed<PreviewHolder>();
    previewViews.previewHolder = &holder;
    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    // A preview wider than the pane scrolls sideways here. With NEVER the scroller adds no
    // vertical scrolling and takes its height needs from the holder.
    scroller.set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
    scroller.set_has_frame(false);
    scroller.set_margin_top(6);
    scroller.set_vexpand(true);
    scroller.set_hexpand(true);
    scroller.set_child(holder);

    auto& previewPane = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    // Works with set_shrink_start_child(false) below: the paned may not squeeze this pane under
    // its minimum, so the 370 pixels hold.
    previewPane.set_size_request(370, -1);
    previewPane.append(ancestorRow);
    previewPane.append(scroller);

    auto& panes = *Gtk::make_managed<Gtk::Paned>(Gtk::Orientation::HORIZONTAL);
    panes.set_wide_handle(false);
    panes.set_start_child(previewPane);
    panes.set_shrink_start_child(false);
    panes.set_margin_top(10);
    panes.set_vexpand(true);
    previewViews.split = &panes;

    auto& path = *Gtk::make_managed<Gtk::Label>(L("編集モードでページの要素をクリック"));
    path.add_css_class("quarnet-mono");
    path.set_xalign(0);
    // A long path loses its beginning, so its end stays readable. The one-character maximum keeps
    // the text's length from widening the window, and hexpand then gives the label the room left
    // in the row.
    path.set_ellipsize(Pango::EllipsizeMode::START);
    path.set_max_width_chars(1);
    path.set_hexpand(true);
    previewViews.breadcrumb = &path;
    auto& bottomRow = makeStack(
        Gtk::Orientation::HORIZONTAL,
        {&path, &makeButton(L("CSS エディタ"), sigc::mem_fun(*this, &AppDelegate::showEditor))});
    bottomRow.set_margin_top(6);
    bottomRow.set_margin_start(12);
    bottomRow.set_margin_end(12);
    bottomRow.set_margin_bottom(8);

    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    Gtk::Widget& workspaceNotice = buildWorkspaceNotice();
    Gtk::Widget& pageNotice = buildPageNotice();
    // The order of these calls is the order on screen. previewViews.areas lists the same sequence
    // for F6, with the paned's ancestor row and scroller as separate stops, so a row moved here
    // has to move there too.
    content.append(workspaceNotice);
    content.append(top);
    content.append(pageNotice);
    content.append(panes);
    content.append(bottomRow);
    // A notice is an area while it is shown.
    previewViews.areas = {&workspaceNotice, &top, &pageNotice, &ancestorRow, &scroller, &bottomRow};

    // Preset 0 matches the width drop-down, which starts on its first entry; a different preset
    // here would leave the two disagreeing until the user picks a width.
    holder.show(GTK_WIDGET(web), previewWidthPreset(0));
    return content;
}

} // namespace quarnet
