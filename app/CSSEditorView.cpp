#include "app/CSSEditorView.hpp"

#include "app/BracePairing.hpp"
#include "app/CSSCompletionProvider.hpp"
#include "app/CSSIndenter.hpp"
#include "app/ColorSwatchGutter.hpp"
#include "app/CommentShortcut.hpp"
#include "app/DeclarationMarks.hpp"
#include "app/EditorActions.hpp"
#include "app/FocusMemory.hpp"
#include "app/LongTokenFolding.hpp"
#include "app/RangeReveal.hpp"
#include "app/TextBufferPositions.hpp"
#include "app/model/Appearance.hpp"
#include "app/model/ScannedText.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/Utf16.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/SignalConnection.hpp"

#include <adwaita.h>
#include <algorithm>
#include <cstring>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/textview.h>
#include <gtksourceview/gtksource.h>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnet {

namespace {

constexpr const char* editorClass = "quarnet-code";

// One stylesheet for every editor of the display.
void installEditorStyle() {
    static bool installed = false;
    GdkDisplay* display = gdk_display_get_default();
    if (installed || !display) {
        return;
    }
    const auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), ".quarnet-code { font-size: 13px; }", -1);
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    installed = true;
}

void initializeSourceViewOnce() {
    static const bool initialized = [] {
        Gtk::init_gtkmm_internals(); // Glib::wrap needs the wrapper table
        gtk_source_init();
        return true;
    }();
    static_cast<void>(initialized);
}

// Whether the windows are drawn dark: libadwaita's style manager follows the desktop's colour
// scheme (and an application's choice); GTK_THEME=Name:dark, read by GTK at start-up, and a
// dark theme in the settings bypass it, so they count as well.
bool windowsAreDark(GtkSettings* settings) {
    if (adw_style_manager_get_dark(adw_style_manager_get_default())) {
        return true;
    }
    if (const char* forced = g_getenv("GTK_THEME"); forced && *forced) {
        return themeNameIsDark(forced);
    }
    if (!settings) {
        return false;
    }
    gboolean preferDark = FALSE;
    char* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name",
                 &name, nullptr);
    const GUniquePtr<char> themeName(name);
    return preferDark || (themeName && themeNameIsDark(themeName.get()));
}

GtkSourceStyleScheme* schemeFor(bool dark) {
    GtkSourceStyleSchemeManager* manager = gtk_source_style_scheme_manager_get_default();
    for (const char* id : dark
                              ? std::vector<const char*>{"Adwaita-dark", "classic-dark", "oblivion"}
                              : std::vector<const char*>{"Adwaita", "classic"}) {
        if (GtkSourceStyleScheme* scheme =
                gtk_source_style_scheme_manager_get_scheme(manager, id)) {
            return scheme;
        }
    }
    return nullptr;
}

using MarkPositions = std::pair<int, int>;

// Revisions count up across all editors, so that one names one text of one editor.
std::uint64_t nextRevision() {
    static std::uint64_t last = 0;
    return ++last;
}

[[nodiscard]] bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The lengths in bytes of the leading and trailing text that `current` and `replacement`
// share, each ending at a character boundary. Where both texts have characters, neither
// middle is left empty: it takes in a neighbouring character instead.
[[nodiscard]] std::pair<std::size_t, std::size_t> keptEnds(std::string_view current,
                                                           std::string_view replacement) {
    const std::size_t shorter = std::min(current.size(), replacement.size());
    std::size_t prefix = 0;
    while (prefix < shorter && current[prefix] == replacement[prefix]) {
        ++prefix;
    }
    const auto stepBackPrefix = [&] {
        while (prefix > 0 && prefix < current.size() && isContinuationByte(current[prefix])) {
            --prefix;
        }
    };
    stepBackPrefix();
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           current[current.size() - 1 - suffix] == replacement[replacement.size() - 1 - suffix]) {
        ++suffix;
    }
    const auto stepBackSuffix = [&] {
        while (suffix > 0 && isContinuationByte(current[current.size() - suffix])) {
            --suffix;
        }
    };
    stepBackSuffix();
    if (prefix + suffix == current.size() || prefix + suffix == replacement.size()) {
        if (suffix > 0) {
            --suffix;
            stepBackSuffix();
        } else if (prefix > 0) {
            --prefix;
            stepBackPrefix();
        }
    }
    return {prefix, suffix};
}

} // namespace

struct CSSEditorView::Private {
    GObjectPtr<GtkSourceBuffer> buffer;
    GObjectPtr<GtkSourceView> view;
    Gtk::TextView* wrapper = nullptr;
    std::unique_ptr<RangeReveal> reveal;
    std::unique_ptr<LongTokenFolding> folding;

    sigc::signal<void()> textChanged;
    sigc::signal<void()> selectionChanged;

    // Notifications wait until the outermost change is over: a user action, a commit of
    // the input method, an undo or redo, or a program edit. Each of these reports once.
    int openChanges = 0;
    bool textPending = false;
    bool foldNow = false;
    MarkPositions reportedSelection{0, 0};
    // GtkTextView gives up the primary selection when it is unrealized (its window hides
    // or goes away, its tab is switched out), which collapses the selection. That is no
    // user's doing and is not reported.
    bool unrealizing = false;

    // The text as UTF-16 and the model's reading of it, following the buffer edit by edit;
    // taken again from the buffer after a change they could not follow.
    ScannedText scanned;
    // The edit the buffer announced and is about to make; the mirror takes it over once the
    // buffer reports the change. An announced edit that a handler cancels (brace pairing
    // makes its own edits instead) is replaced by the next announcement.
    struct Edit {
        std::int64_t from = 0; // code points
        std::int64_t to = 0;
        std::optional<std::string> inserted; // none: the range is deleted
    };
    std::optional<Edit> announcedEdit;
    std::uint64_t revision = nextRevision();
    // The text of `revision` as UTF-8, made when first asked for.
    std::optional<std::string> utf8;

    std::unique_ptr<BracePairing> pairing;
    std::unique_ptr<CSSCompletionProvider> completion;
    std::unique_ptr<CommentShortcut> commentShortcut;
    std::unique_ptr<DeclarationMarks> marks;
    std::unique_ptr<ColorSwatchGutter> swatches;
    std::unique_ptr<EditorActions> actions;
    std::vector<SignalConnection> connections;

    GtkTextBuffer* textBuffer() const { return GTK_TEXT_BUFFER(buffer.get()); }
    GtkTextView* textView() const { return GTK_TEXT_VIEW(view.get()); }

    MarkPositions markPositions() const {
        GtkTextIter insert;
        GtkTextIter bound;
        gtk_text_buffer_get_iter_at_mark(textBuffer(), &insert,
                                         gtk_text_buffer_get_insert(textBuffer()));
        gtk_text_buffer_get_iter_at_mark(textBuffer(), &bound,
                                         gtk_text_buffer_get_selection_bound(textBuffer()));
        return {gtk_text_iter_get_offset(&insert), gtk_text_iter_get_offset(&bound)};
    }

    void beginChange() { ++openChanges; }

    void endChange() {
        openChanges = std::max(0, openChanges - 1);
        flush();
    }

    void textDidChange() {
        textPending = true;
        flush();
    }

    void selectionMayHaveChanged() { flush(); }

    void flush() {
        if (openChanges > 0) {
            return;
        }
        if (std::exchange(foldNow, false) && folding) {
            folding->refresh();
        }
        if (std::exchange(textPending, false)) {
            textChanged.emit();
        }
        // A handler above may have edited again; report the selection as it is now.
        if (openChanges == 0 && markPositions() != reportedSelection) {
            reportedSelection = markPositions();
            if (!unrealizing) {
                selectionChanged.emit();
            }
        }
    }

    void applyScheme() {
        GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view.get()));
        if (GtkSourceStyleScheme* scheme = schemeFor(windowsAreDark(settings))) {
            gtk_source_buffer_set_style_scheme(buffer.get(), scheme);
        }
    }

    void followEdit() {
        revision = nextRevision();
        utf8.reset();
        const std::optional<Edit> edit = std::exchange(announcedEdit, std::nullopt);
        if (folding) {
            folding->textChanged();
        }
        // A long insertion (a paste, an undo) may bring a long URL; it is folded as soon as
        // the change is over, before the view lays it out.
        foldNow =
            foldNow || (edit && edit->inserted &&
                        static_cast<std::int64_t>(edit->inserted->size()) > foldedTokenLength);
        if (!scanned.holdsText() || !edit) {
            scanned.forget();
            return;
        }
        if (edit->inserted) {
            scanned.insert(edit->from, *edit->inserted);
        } else {
            scanned.erase(edit->from, edit->to);
        }
        // The buffer keeps its length at hand; a mirror that disagrees is taken again.
        if (scanned.mirror().codePointCount() != gtk_text_buffer_get_char_count(textBuffer())) {
            scanned.forget();
        }
    }

    const Utf16Mirror& currentMirror() {
        if (!scanned.holdsText()) {
            scanned.take(bufferText(textBuffer()));
        }
        return scanned.mirror();
    }

    const std::string& utf8Text() {
        if (!utf8) {
            utf8 = toUtf8(currentMirror().text());
        }
        return *utf8;
    }

    // The model's reading of the current text, brought up to date with the edits.
    const CSSTextScan& scan() {
        currentMirror();
        return scanned.scan(revision);
    }

    const std::vector<CSSRule>& nested() {
        scan();
        return scanned.nestedRules();
    }

    const CSSRuleTable& locatable() {
        scan();
        return scanned.locatableRules();
    }

    void configureView();
    void connectMirror();
    void connectBuffer();
    void connectView();
    void followTheme();
};

// Plain text editing but for Return, which keeps the indentation of the line it breaks (a
// level deeper after an opening brace): no smart keys or substitutions; Tab types a tab;
// the text wraps at the view's width.
void CSSEditorView::Private::configureView() {
    GtkSourceView* source = view.get();
    gtk_source_view_set_show_line_numbers(source, TRUE);
    gtk_source_view_set_tab_width(source, 4);
    gtk_source_view_set_auto_indent(source, TRUE);
    gtk_source_view_set_indenter(source, makeCSSIndenter().get());
    gtk_source_view_set_indent_on_tab(source, FALSE);
    gtk_source_view_set_insert_spaces_instead_of_tabs(source, FALSE);
    gtk_source_view_set_smart_backspace(source, FALSE);
    gtk_source_view_set_smart_home_end(source, GTK_SOURCE_SMART_HOME_END_DISABLED);
    gtk_source_view_set_highlight_current_line(source, FALSE);
    gtk_source_view_set_enable_snippets(source, FALSE);

    GtkTextView* text = textView();
    gtk_text_view_set_wrap_mode(text, GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_monospace(text, TRUE);
    gtk_text_view_set_left_margin(text, 10);
    gtk_text_view_set_right_margin(text, 10);
    gtk_text_view_set_top_margin(text, 12);
    gtk_text_view_set_bottom_margin(text, 12);
    gtk_text_view_set_accepts_tab(text, TRUE);
    gtk_text_view_set_editable(text, TRUE);
    gtk_text_view_set_input_hints(text, GTK_INPUT_HINT_NO_SPELLCHECK);

    GtkWidget* widget = GTK_WIDGET(source);
    gtk_widget_add_css_class(widget, editorClass);
    gtk_widget_set_hexpand(widget, TRUE);
    gtk_widget_set_vexpand(widget, TRUE);
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, "CSS",
                                   -1);
    installEditorStyle();
}

// Connected before anything else that listens to the buffer, so that every reaction to a
// change already sees the changed text.
void CSSEditorView::Private::connectMirror() {
    GtkTextBuffer* text = textBuffer();
    connections.push_back(connectSignal(
        text, "insert-text",
        [this](GtkTextBuffer*, GtkTextIter* location, char* inserted, int length) {
            const std::size_t size = length < 0 ? std::strlen(inserted) : std::size_t(length);
            const std::int64_t at = gtk_text_iter_get_offset(location);
            announcedEdit = Edit{at, at, std::string(inserted, size)};
        }));
    connections.push_back(connectSignal(
        text, "delete-range", [this](GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end) {
            announcedEdit =
                Edit{gtk_text_iter_get_offset(start), gtk_text_iter_get_offset(end), std::nullopt};
        }));
    // Embedded objects have no text; the mirror gives up and is rebuilt when next needed.
    for (const char* signal : {"insert-paintable", "insert-child-anchor"}) {
        connections.push_back(
            connectSignal(text, signal, [this](GtkTextBuffer*, GtkTextIter*, gpointer) {
                announcedEdit.reset();
            }));
    }
    // The buffer reports every change of its text right after making it.
    connections.push_back(connectSignal(text, "changed", [this](GtkTextBuffer*) { followEdit(); }));
}

void CSSEditorView::Private::connectBuffer() {
    GtkTextBuffer* text = textBuffer();
    connections.push_back(
        connectSignal(text, "begin-user-action", [this](GtkTextBuffer*) { beginChange(); }));
    connections.push_back(
        connectSignal(text, "end-user-action", [this](GtkTextBuffer*) { endChange(); }));
    // Undo and redo run outside any user action; their class handlers do the edits.
    for (const char* signal : {"undo", "redo"}) {
        connections.push_back(
            connectSignal(text, signal, [this](GtkTextBuffer*) { beginChange(); }));
        connections.push_back(connectSignal(
            text, signal, [this](GtkTextBuffer*) { endChange(); }, SignalTiming::after));
    }
    connections.push_back(
        connectSignal(text, "changed", [this](GtkTextBuffer*) { textDidChange(); }));
    connections.push_back(connectSignal(
        text, "mark-set", [this](GtkTextBuffer* changed, const GtkTextIter*, GtkTextMark* mark) {
            if (mark == gtk_text_buffer_get_insert(changed) ||
                mark == gtk_text_buffer_get_selection_bound(changed)) {
                selectionMayHaveChanged();
            }
        }));
    // Typing moves the insert mark by gravity, which emits no mark-set.
    connections.push_back(
        connectSignal(text, "notify::cursor-position",
                      [this](GtkTextBuffer*, GParamSpec*) { selectionMayHaveChanged(); }));
}

void CSSEditorView::Private::connectView() {
    GtkWidget* widget = GTK_WIDGET(view.get());
    connections.push_back(
        connectSignal(widget, "unrealize", [this](GtkWidget*) { unrealizing = true; }));
    connections.push_back(connectSignal(
        widget, "unrealize", [this](GtkWidget*) { unrealizing = false; }, SignalTiming::after));
}

void CSSEditorView::Private::followTheme() {
    applyScheme();
    connections.push_back(connectSignal(adw_style_manager_get_default(), "notify::dark",
                                        [this](AdwStyleManager*, GParamSpec*) { applyScheme(); }));
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view.get()));
    if (!settings) {
        return;
    }
    for (const char* property :
         {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
        connections.push_back(connectSignal(settings, property,
                                            [this](GtkSettings*, GParamSpec*) { applyScheme(); }));
    }
}

CSSEditorView::CSSEditorView() : d(std::make_unique<Private>()) {
    initializeSourceViewOnce();
    d->buffer = GObjectPtr<GtkSourceBuffer>::adopt(gtk_source_buffer_new(nullptr));
    GtkSourceLanguageManager* languages = gtk_source_language_manager_get_default();
    if (GtkSourceLanguage* css = gtk_source_language_manager_get_language(languages, "css")) {
        gtk_source_buffer_set_language(d->buffer.get(), css);
    }
    gtk_source_buffer_set_highlight_syntax(d->buffer.get(), TRUE);
    gtk_source_buffer_set_highlight_matching_brackets(d->buffer.get(), TRUE);
    gtk_text_buffer_set_enable_undo(d->textBuffer(), TRUE);
    gtk_text_buffer_set_max_undo_levels(d->textBuffer(), 0); // unlimited

    d->view = GObjectPtr<GtkSourceView>::ref(
        GTK_SOURCE_VIEW(gtk_source_view_new_with_buffer(d->buffer.get())));
    // The wrapper belongs to the C object and lives exactly as long as it.
    d->wrapper = Glib::wrap(d->textView());
    d->reveal = std::make_unique<RangeReveal>(d->textView());
    d->folding = std::make_unique<LongTokenFolding>(
        d->textView(), [this]() -> const Utf16Mirror& { return d->currentMirror(); });

    d->configureView();
    d->connectMirror();
    d->connectBuffer();
    d->connectView();
    d->followTheme();
    d->pairing = std::make_unique<BracePairing>(
        *this, BracePairing::Callbacks{[this] { d->beginChange(); }, [this] { d->endChange(); }});
    d->completion = std::make_unique<CSSCompletionProvider>(*this);
    d->commentShortcut = std::make_unique<CommentShortcut>(*this);
    d->marks = std::make_unique<DeclarationMarks>(*this);
    d->swatches = std::make_unique<ColorSwatchGutter>(*this);
    d->actions = std::make_unique<EditorActions>(*this);
}

CSSEditorView::~CSSEditorView() {
    // Handlers go first, so nothing reports while the view is torn down.
    d->actions.reset();
    d->swatches.reset();
    d->marks.reset();
    d->commentShortcut.reset();
    d->completion.reset();
    d->connections.clear();
    d->pairing.reset();
    d->reveal.reset();
    d->folding.reset();
    // A view that goes away while shown leaves its scroll view empty rather than showing a
    // text no tab owns any more.
    GtkWidget* widget = GTK_WIDGET(d->view.get());
    if (GtkWidget* parent = gtk_widget_get_parent(widget);
        parent && GTK_IS_SCROLLED_WINDOW(parent)) {
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(parent), nullptr);
    }
}

Gtk::TextView& CSSEditorView::widget() const {
    return *d->wrapper;
}
GtkSourceView* CSSEditorView::sourceView() const {
    return d->view.get();
}
GtkSourceBuffer* CSSEditorView::buffer() const {
    return d->buffer.get();
}
GtkIMContext* CSSEditorView::inputMethod() const {
    return d->pairing->inputMethod();
}
CSSCompletionProvider& CSSEditorView::completion() const {
    return *d->completion;
}
CommentShortcut& CSSEditorView::commentShortcut() const {
    return *d->commentShortcut;
}
DeclarationMarks& CSSEditorView::marks() const {
    return *d->marks;
}
ColorSwatchGutter& CSSEditorView::swatches() const {
    return *d->swatches;
}

std::string CSSEditorView::text() const {
    return d->utf8Text();
}

std::int64_t CSSEditorView::length() const {
    return static_cast<std::int64_t>(text16().size());
}

const std::u16string& CSSEditorView::text16() const {
    return d->currentMirror().text();
}

std::uint64_t CSSEditorView::revision() const {
    return d->revision;
}

const CSSRuleTable& CSSEditorView::ruleTable() const {
    return d->scan().rules();
}

std::uint64_t CSSEditorView::ruleRevision() const {
    d->scan();
    return d->revision;
}

std::optional<RuleTableChange> CSSEditorView::ruleChangeSince(std::uint64_t revision) const {
    d->scan();
    return d->scanned.ruleChangeSince(revision);
}

bool CSSEditorView::isComplete() const {
    return d->scan().complete();
}

bool CSSEditorView::braceError() const {
    return d->scan().braceError();
}

std::optional<CSSBraceEditing::Issue> CSSEditorView::braceIssue() const {
    return d->scan().issue();
}

const std::vector<CSSRule>& CSSEditorView::nestedRules() const {
    return d->nested();
}

const CSSRuleTable& CSSEditorView::locatableTable() const {
    return d->locatable();
}

std::optional<CSSRule> CSSEditorView::ruleAt(TextRange range) const {
    const CSSTextScan& scan = d->scan();
    if (!scan.complete()) {
        return std::nullopt;
    }
    const auto index = scan.rules().holding(range);
    if (!index) {
        return std::nullopt; // a nested rule lies inside a rule of the table
    }
    // Nested rules lie inside the rules they are written in: the shortest holding the range,
    // the earliest among equals.
    const CSSRule* innermost = nullptr;
    for (const CSSRule& nested : d->nested()) {
        if (nested.whole.location <= range.location && nested.whole.end() >= range.end() &&
            (!innermost || nested.whole.length < innermost->whole.length)) {
            innermost = &nested;
        }
    }
    return innermost ? *innermost : scan.rules().rule(*index, text16());
}

CSSInspector CSSEditorView::inspector() const {
    const CSSTextScan& scan = d->scan();
    return CSSInspector(text16(), CSSTextReading{scan.complete(), &scan.rules(), &d->nested()});
}

void CSSEditorView::setText(std::string_view text) {
    const std::string accepted = bufferSafeText(text);
    d->beginChange();
    gtk_text_buffer_set_text(d->textBuffer(), accepted.data(), static_cast<int>(accepted.size()));
    // Folded before anyone hears of the new text, and before the view lays it out.
    d->foldNow = true;
    d->endChange();
}

void CSSEditorView::replaceAllUndoable(std::string_view text) {
    const std::string accepted = bufferSafeText(text);
    std::string current = this->text();
    if (current == accepted) {
        return;
    }
    GtkTextBuffer* buffer = d->textBuffer();
    gtk_text_buffer_begin_user_action(buffer);
    // The buffer's history folds an action holding a single insertion or deletion into a
    // touching one before or after it, the user's typing included, while an action that
    // both deletes and inserts stays one step of its own. A text with no character to take
    // into the change gets a stand-in first, which goes again with the rest.
    if (current.empty() || accepted.empty()) {
        constexpr std::string_view standIn = " ";
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_insert(buffer, &start, standIn.data(), static_cast<int>(standIn.size()));
        current = std::string(standIn) + current;
    }
    // Only the differing middle is replaced: the view keeps its scroll position and marks.
    const auto [prefix, suffix] = keptEnds(current, accepted);
    const auto characterOffset = [&](std::size_t byteOffset) {
        return static_cast<int>(
            g_utf8_pointer_to_offset(current.data(), current.data() + byteOffset));
    };
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, characterOffset(prefix));
    gtk_text_buffer_get_iter_at_offset(buffer, &end, characterOffset(current.size() - suffix));
    gtk_text_buffer_delete(buffer, &start, &end);
    const std::string_view middle =
        std::string_view(accepted).substr(prefix, accepted.size() - suffix - prefix);
    gtk_text_buffer_insert(buffer, &start, middle.data(), static_cast<int>(middle.size()));
    d->foldNow = true;
    gtk_text_buffer_end_user_action(buffer);
}

void CSSEditorView::clearUndoHistory() {
    gtk_text_buffer_begin_irreversible_action(d->textBuffer());
    gtk_text_buffer_end_irreversible_action(d->textBuffer());
}

bool CSSEditorView::canUndo() const {
    return gtk_text_buffer_get_can_undo(d->textBuffer());
}
bool CSSEditorView::canRedo() const {
    return gtk_text_buffer_get_can_redo(d->textBuffer());
}
void CSSEditorView::undo() {
    gtk_text_buffer_undo(d->textBuffer());
}
void CSSEditorView::redo() {
    gtk_text_buffer_redo(d->textBuffer());
}

TextRange CSSEditorView::selection() const {
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(d->textBuffer(), &start, &end);
    const Utf16Mirror& current = d->currentMirror();
    const std::int64_t location = utf16OffsetOf(current, start);
    return TextRange{location, utf16OffsetOf(current, end) - location};
}

void CSSEditorView::select(TextRange range) {
    const Utf16Mirror& current = d->currentMirror();
    const GtkTextIter start = iterAtUtf16(d->textBuffer(), current, range.location);
    const GtkTextIter end = iterAtUtf16(d->textBuffer(), current, range.end());
    gtk_text_buffer_select_range(d->textBuffer(), &start, &end);
}

GtkTextIter CSSEditorView::iterAt(std::int64_t position) const {
    return iterAtUtf16(d->textBuffer(), d->currentMirror(), position);
}

std::int64_t CSSEditorView::positionOf(const GtkTextIter& iter) const {
    return utf16OffsetOf(d->currentMirror(), iter);
}

void CSSEditorView::scrollRangeToVisible(TextRange range) {
    const GtkTextIter start = iterAtUtf16(d->textBuffer(), d->currentMirror(), range.location);
    const GtkTextIter end = iterAtUtf16(d->textBuffer(), d->currentMirror(), range.end());
    d->reveal->reveal(start, end);
}

ScrollPoint CSSEditorView::viewportOrigin() const {
    GtkScrollable* scrollable = GTK_SCROLLABLE(d->view.get());
    GtkAdjustment* horizontal = gtk_scrollable_get_hadjustment(scrollable);
    GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(scrollable);
    return ScrollPoint{horizontal ? gtk_adjustment_get_value(horizontal) : 0.0,
                       vertical ? gtk_adjustment_get_value(vertical) : 0.0};
}

void CSSEditorView::scrollTo(ScrollPoint origin) {
    d->reveal->cancel();
    const auto scroll = [](GtkAdjustment* adjustment, double value) {
        if (!adjustment) {
            return;
        }
        const double lower = gtk_adjustment_get_lower(adjustment);
        const double upper =
            gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
        gtk_adjustment_set_value(adjustment, std::clamp(value, lower, std::max(lower, upper)));
    };
    GtkScrollable* scrollable = GTK_SCROLLABLE(d->view.get());
    scroll(gtk_scrollable_get_hadjustment(scrollable), origin.x);
    scroll(gtk_scrollable_get_vadjustment(scrollable), origin.y);
}

// "Focus" as the controller means it: the view is its window's focus widget, whether or
// not that window is the active one.
bool CSSEditorView::hasFocus() const {
    GtkWidget* widget = GTK_WIDGET(d->view.get());
    GtkRoot* root = gtk_widget_get_root(widget);
    return root && GTK_IS_WINDOW(root) && workingFocus(GTK_WINDOW(root)).get() == widget;
}

void CSSEditorView::grabFocus() {
    gtk_widget_grab_focus(GTK_WIDGET(d->view.get()));
}
bool CSSEditorView::isComposing() const {
    return d->pairing->isComposing();
}

sigc::signal<void()>& CSSEditorView::signalTextChanged() {
    return d->textChanged;
}
sigc::signal<void()>& CSSEditorView::signalSelectionChanged() {
    return d->selectionChanged;
}

} // namespace quarnet
