// The styles pane's property tabs: one row per inspector property, built once with the
// editor window.

#include "app/InspectorRows.hpp"

#include "app/App.hpp"
#include "app/ColorSwatch.hpp"
#include "app/InspectorFieldState.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/ControlItems.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/TrackedCallback.hpp"

#include <glibmm/binding.h>
#include <gtkmm/box.h>
#include <gtkmm/colorbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listitem.h>
#include <gtkmm/notebook.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/stringlist.h>
#include <map>
#include <sigc++/adaptors/track_obj.h>

namespace quarnet {

namespace {

// Name of the GObject data slot in which each quick-colour menu keeps its own "currentColor"
// texture. setCurrentColorSwatch fills it, and swatchFor reads it while a row is being bound.
constexpr const char* currentColorSwatchKey = "quarnet-current-color-swatch";
constexpr const char* currentColorName = "currentColor";
// Swatches are drawn for displays of up to two device pixels per pixel.
constexpr int swatchScale = 2;

// Keeps the order of `items`, so a position in the menu's model is also an index into the item
// table. The colour rows and setCurrentColorSwatch rely on that.
std::vector<Glib::ustring> titlesOf(const std::vector<PopupItem>& items) {
    std::vector<Glib::ustring> titles;
    titles.reserve(items.size());
    for (const PopupItem& item : items) {
        titles.emplace_back(item.title);
    }
    return titles;
}

// Draws each named swatch at its first request and shares it between menus from then on. The
// lookup inserts an empty pointer for a new name, so the null test covers a first request.
Glib::RefPtr<Gdk::Texture> namedSwatch(const std::string& name) {
    static std::map<std::string, Glib::RefPtr<Gdk::Texture>> swatches;
    auto& swatch = swatches[name];
    if (!swatch) {
        swatch = colorSwatch(name, std::nullopt, swatchScale);
    }
    return swatch;
}

// The foreground changes with the selection only, while every refresh asks again: one swatch
// serves every menu until the colour changes.
Glib::RefPtr<Gdk::Texture> currentColorSwatch(const std::optional<Gdk::RGBA>& foreground) {
    struct Drawn {
        std::optional<Gdk::RGBA> foreground;
        Glib::RefPtr<Gdk::Texture> texture;
    };
    static Drawn drawn;
    // The texture test forces the first drawing: with no foreground yet, nullopt would equal the
    // initial `drawn.foreground` and an empty texture would be returned.
    if (!drawn.texture || drawn.foreground != foreground) {
        drawn = {foreground, colorSwatch(currentColorName, foreground, swatchScale)};
    }
    return drawn.texture;
}

// The "currentColor" texture differs from the other swatches in that it comes from the menu's own
// data. Until setCurrentColorSwatch has stored one there, the shared swatch drawn without a
// foreground stands in.
Glib::RefPtr<Gdk::Texture> swatchFor(GtkDropDown* menu, const std::string& name) {
    if (name == currentColorName) {
        if (auto* texture = static_cast<GdkTexture*>(
                g_object_get_data(G_OBJECT(menu), currentColorSwatchKey))) {
            // `true` takes a further reference for the returned pointer. Without it, releasing
            // that pointer would drop the reference the menu's data holds.
            return Glib::wrap(texture, true);
        }
    }
    return namedSwatch(name);
}

// Labels of a pop-up's button may be cut, so that the button keeps its fixed width; the
// list shows them whole.
enum class ItemPlace { button, list };

Gtk::Label& itemLabel(ItemPlace place) {
    auto& label = *Gtk::make_managed<Gtk::Label>();
    label.set_xalign(0);
    if (place == ItemPlace::button) {
        label.set_ellipsize(Pango::EllipsizeMode::END);
        // Together with the ellipsis this shrinks the label's natural width to about one
        // character, and the expansion then fills whatever the button has. A long title would
        // otherwise widen the button.
        label.set_max_width_chars(1);
        label.set_hexpand(true);
    }
    return label;
}

// Setup makes the label once for each row widget, while bind runs whenever that widget is given an
// item, so the text has to be written in bind.
Glib::RefPtr<Gtk::SignalListItemFactory> textItemFactory(ItemPlace place) {
    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect(
        [place](const Glib::RefPtr<Gtk::ListItem>& item) { item->set_child(itemLabel(place)); });
    factory->signal_bind().connect(&showStringItem);
    return factory;
}

// The handlers hold the menu as a plain pointer. The menu owns its factories, so a counted
// reference back to it would form a cycle and neither would be freed.
Glib::RefPtr<Gtk::SignalListItemFactory> colorItemFactory(GtkDropDown* menu, ItemPlace place) {
    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([place](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        auto& image = *Gtk::make_managed<Gtk::Image>();
        image.set_pixel_size(colorSwatchSize);
        box.append(image);
        box.append(itemLabel(place));
        item->set_child(box);
    });
    factory->signal_bind().connect([menu](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* box = dynamic_cast<Gtk::Box*>(item->get_child());
        if (!box) {
            return;
        }
        // Finds the widgets by their place in the box: setup must append the image first and the
        // label last.
        auto* image = dynamic_cast<Gtk::Image*>(box->get_first_child());
        auto* label = dynamic_cast<Gtk::Label*>(box->get_last_child());
        // An exception must not reach the C signal emission: a row the item table does not
        // know stays as it is.
        const auto& items = quickColorMenuItems();
        const guint position = item->get_position();
        if (!image || !label || position >= items.size()) {
            return;
        }
        const std::optional<std::string> name = quickColorMenuValue(position);
        label->set_text(items[position].title);
        // The title item stands for no colour and has no swatch.
        image->set_visible(name.has_value());
        if (name) {
            image->set(swatchFor(menu, *name));
        }
    });
    return factory;
}

// The menu starts insensitive; refreshFields enables it once a rule can be edited. The width is a
// fixed request, and -1 leaves the height to the widget.
Gtk::DropDown& makeMenu(const std::vector<PopupItem>& items, int width) {
    auto& menu = *Gtk::make_managed<Gtk::DropDown>(titlesOf(items));
    menu.set_size_request(width, -1);
    menu.set_hexpand(false);
    menu.set_valign(Gtk::Align::CENTER);
    menu.set_sensitive(false);
    menu.add_css_class("quarnet-narrow-popup");
    return menu;
}

} // namespace

void setCurrentColorSwatch(Gtk::DropDown& menu, const std::optional<Gdk::RGBA>& foreground) {
    Glib::RefPtr<Gdk::Texture> swatch = currentColorSwatch(foreground);
    // The menu keeps the swatch it shows; the same one needs no new rows.
    if (g_object_get_data(G_OBJECT(menu.gobj()), currentColorSwatchKey) == swatch->gobj()) {
        return;
    }
    // gobj_copy adds a reference that the menu's data then owns; g_object_unref gives it back when
    // the texture is replaced or the menu goes away. This must precede the splice below, since the
    // rebound row reads its swatch from here.
    g_object_set_data_full(G_OBJECT(menu.gobj()), currentColorSwatchKey, swatch->gobj_copy(),
                           g_object_unref);

    auto model = std::dynamic_pointer_cast<Gtk::StringList>(menu.get_model());
    const auto& items = quickColorMenuItems();
    for (std::size_t position = 0; position < items.size() && model; ++position) {
        if (items[position].value == currentColorName) {
            // Replacing the item rebinds its row with the new swatch; the choice stays.
            ProgramChange change(menu);
            // Removing the chosen item would move the selection. One item goes out and one comes
            // in at the same position, so the other positions stay valid and the saved one can be
            // set again.
            const guint selected = menu.get_selected();
            model->splice(static_cast<guint>(position), 1, {items[position].title});
            menu.set_selected(selected);
        }
    }
}

// Makes one scrolling page for each tab but leaves the pages empty; buildInspectorRows fills them,
// either at the end of this method or later from showEditor.
Gtk::Notebook& AppDelegate::buildPropertyTabs() {
    auto& tabs = *Gtk::make_managed<Gtk::Notebook>();
    tabs.set_size_request(-1, 210);
    tabs.set_hexpand(true);
    tabs.set_vexpand(true);
    for (const InspectorTab& tab : inspectorTabs()) {
        auto& rows = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
        rows.set_margin(12);
        // Pages are stored in the order of inspectorTabs(), and buildInspectorRows pairs the two
        // lists by index.
        editorViews.propertyPages.push_back(&rows);
        auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
        // No horizontal scrolling: rows have to fit the pane's width, which is why names and menu
        // buttons may be cut.
        scroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
        scroller.set_has_frame(false);
        scroller.set_name(tab.label);
        scroller.set_child(rows);
        tabs.append_page(scroller, tab.label);
        // The notebook names every tab "Tab"; each is named after its label instead.
        if (Gtk::Widget* label = tabs.get_tab_label(scroller)) {
            if (Gtk::Widget* tabWidget = label->get_parent()) {
                setAccessibleName(*tabWidget, tab.label);
            }
        }
    }
    editorViews.propertyTabs = &tabs;
    // A start that shows the first page before the windows leaves the rows, most of the
    // editor window's widgets, for when the editor window comes: the page does not wait.
    if (!windowsAfterFirstPage) {
        buildInspectorRows();
    }
    return tabs;
}

// Returns true only for the call that builds the rows. showEditor uses this to run the refresh
// that refreshFields put off while there were no rows. Calls before the pages exist, or after the
// rows do, change nothing and return false.
bool AppDelegate::buildInspectorRows() {
    if (!editorViews.inspector.empty() || editorViews.propertyPages.empty()) {
        return false;
    }
    const auto& tabs = inspectorTabs();
    for (std::size_t page = 0; page < tabs.size() && page < editorViews.propertyPages.size();
         ++page) {
        for (const std::string& property : tabs[page].properties) {
            editorViews.propertyPages[page]->append(buildPropertyRow(property));
        }
    }
    return true;
}

Gtk::Widget& AppDelegate::buildPropertyRow(const std::string& property) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row.set_valign(Gtk::Align::CENTER);

    auto& name = *Gtk::make_managed<Gtk::Label>(property);
    name.add_css_class("quarnet-mono");
    name.set_size_request(148, -1);
    name.set_xalign(0);
    name.set_ellipsize(Pango::EllipsizeMode::END);
    name.set_max_width_chars(1);
    name.set_tooltip_text(property);
    row.append(name);

    // Adding the entry makes the map non-empty, which is how refreshFields and buildInspectorRows
    // know that rows exist. Controls the property lacks stay null and are tested before use, but
    // refreshFields dereferences `field` untested, so it must be set before a refresh can run.
    InspectorRow& controls = editorViews.inspector[property];
    Gtk::Entry* field = nullptr;
    const std::vector<std::string>& keywords = keywordItems(property);
    if (keywords.empty()) {
        field = Gtk::make_managed<Gtk::Entry>();
        field->set_hexpand(true);
        row.append(*field);
    } else {
        // `true` gives the combo box an entry, so values outside the keyword list can be typed.
        // That entry then serves as the row's field, like the plain one above.
        auto& combo = *Gtk::make_managed<Gtk::ComboBoxText>(true);
        for (const std::string& keyword : keywords) {
            combo.append(keyword);
        }
        combo.set_hexpand(true);
        field = combo.get_entry();
        auto completion = Gtk::EntryCompletion::create();
        // The completion shares the combo box's model, so both offer the same keywords. A match is
        // completed inside the entry, with no second pop-up beside the combo box's list.
        completion->set_model(combo.get_model());
        completion->set_text_column(0);
        completion->set_inline_completion(true);
        completion->set_popup_completion(false);
        field->set_completion(completion);
        // The combo box follows its entry's enablement, which the inspector sets.
        Glib::Binding::bind_property(field->property_sensitive(), combo.property_sensitive(),
                                     Glib::Binding::Flags::SYNC_CREATE);
        setAccessibleName(combo, property);
        combo.set_tooltip_text(
            L("%@ — 値を入力し Return で適用。空欄は追加指定を解除。単位例: 16px / 1.5 / auto",
              property));
        combo.signal_changed().connect(sigc::track_obj(
            [this, property, &combo] {
                // The combo box also signals while the user types, but then no row is active.
                // Choosing "auto" gives a row of 0 or more and applies at once; typing "aut" gives
                // -1 and is left to the entry's own handler. Either widget may be marked as
                // changed by the program, so both are checked.
                if (combo.get_active_row_number() >= 0 && !updating && !isProgramChange(combo) &&
                    !isProgramChange(*combo.get_entry())) {
                    editProperty(property);
                }
            },
            *this));
        controls.keywordField = &combo;
        row.append(combo);
    }
    field->set_width_chars(4);
    field->set_placeholder_text(L("未選択"));
    field->set_tooltip_text(
        L("%@ — 値を入力し Return で適用。空欄は追加指定を解除。単位例: 16px / 1.5 / auto",
          property));
    field->set_sensitive(false);
    setAccessibleName(*field, property);
    // Typing goes to controlTextDidChange, while Return below calls editProperty directly. The
    // property is captured by value because the parameter is a reference that need not outlive
    // this call, and track_obj disconnects the handler when the delegate is destroyed.
    field->signal_changed().connect(sigc::track_obj(
        [this, property, field] {
            if (!updating && !isProgramChange(*field)) {
                controlTextDidChange(property);
            }
        },
        *this));
    field->signal_activate().connect(
        sigc::track_obj([this, property] { editProperty(property); }, *this));
    // The entry's text delegate exists from construction, so the watch is in place before the
    // first keystroke.
    watchComposition(*field, TrackedCallback<void()>(
                                 *this, [this, property] { controlTextDidChange(property); }));
    controls.field = field;

    if (hasColorControls(property)) {
        auto& well = *Gtk::make_managed<Gtk::ColorButton>();
        well.set_size_request(32, 24);
        well.set_valign(Gtk::Align::CENTER);
        well.set_use_alpha(false);
        well.set_sensitive(false);
        setAccessibleName(well, L("%@ の色", property));
        // This signal comes only from the user's choice, not from set_rgba, so refreshFields can
        // recolour the well without causing an edit and no program-change check is needed here.
        well.signal_color_set().connect(
            sigc::track_obj([this, property] { pickColor(property); }, *this));
        controls.well = &well;
        row.append(well);
    }

    if (hasUnitMenu(property)) {
        auto& menu = makeMenu(unitMenuItems(), 68);
        // The general factory would also serve the list, so the list gets its own, whose labels
        // are not shortened.
        menu.set_factory(textItemFactory(ItemPlace::button));
        menu.set_list_factory(textItemFactory(ItemPlace::list));
        menu.set_tooltip_text(L("数値を保持して単位を変更します（物理量の換算はしません）。関数や複"
                                "数値は直接入力してください。"));
        setAccessibleName(menu, L("%@ の単位", property));
        connectUserSelection(menu,
                             sigc::track_obj([this, property] { changeUnit(property); }, *this));
        // Setting this also changes how refreshFields fills the field, which then shows the result
        // of dimensionFieldValue. Item 0 of the menu is the title, so the unit with index 0 is
        // selected as item 1.
        controls.unitPicker = &menu;
        row.append(menu);
    }

    // Tested a second time so that the quick-colour menu lands at the end of the row, after the
    // well. Each refresh selects item 0 again, so the menu keeps showing its title and not the
    // last colour picked.
    if (hasColorControls(property)) {
        auto& menu = makeMenu(quickColorMenuItems(), 84);
        menu.set_factory(colorItemFactory(menu.gobj(), ItemPlace::button));
        menu.set_list_factory(colorItemFactory(menu.gobj(), ItemPlace::list));
        setAccessibleName(menu, L("%@ のクイックカラー", property));
        connectUserSelection(
            menu, sigc::track_obj([this, property] { changeQuickColor(property); }, *this));
        controls.colorPicker = &menu;
        row.append(menu);
    }
    // The widgets are managed: the page's box owns the row and the row owns its controls. The
    // pointers in InspectorRow own nothing and are valid only while the row exists.
    return row;
}

} // namespace quarnet
