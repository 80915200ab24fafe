// The controller's side of the code editor: reactions to typing and caret moves, program
// replacements of the text, programmatic selection with its deferred reveal, the editor's
// scroll position, the selector navigator and the brace warning.

#include "app/App.hpp"
#include "app/CSSCompletionProvider.hpp"
#include "app/CSSEditorView.hpp"
#include "app/ColorSwatchGutter.hpp"
#include "app/EditorMenu.hpp"
#include "app/ProgramChanges.hpp"
#include "app/widgets/EditorSearchBar.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/WeakRef.hpp"
#include "preview/RuleTargeting.hpp"
#include "preview/model/MenuText.hpp"
#include "tabs/PreviewTab.hpp"

#include <algorithm>
#include <chrono>
#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtksourceview/gtksource.h>
#include <sigc++/adaptors/track_obj.h>
#include <string>
#include <utility>
#include <vector>

namespace quarnet {

namespace {

// Typing faster than this re-applies the CSS once, after the last keystroke.
constexpr std::chrono::milliseconds typingPause{120};

std::string navigatorTitle(std::size_t number, std::u16string_view selector,
                           const std::vector<std::u16string>& context) {
    std::string title = "[" + std::to_string(number) + "] ";
    for (const auto& entry : context) {
        title += toUtf8(entry);
        title += " › ";
    }
    title += toUtf8(selector);
    return MenuText::compact(title);
}

// The titles of the rules [first, end) of the table, numbered from 1 as the navigator lists
// them.
std::vector<std::string> navigatorTitles(const CSSRuleTable& rules, std::u16string_view text,
                                         std::size_t first, std::size_t end) {
    std::vector<std::string> titles;
    titles.reserve(end - first);
    for (std::size_t index = first; index < end; ++index) {
        titles.push_back(
            navigatorTitle(index + 1, rules.selector(index, text), rules.context(index)));
    }
    return titles;
}

// Brings the navigator's items (the heading, then one per rule) from the rules it listed to
// the rules now, given what changed among them: only the changed rules are titled again, and
// the ones after them too when their numbers moved.
void updateNavigatorTitles(ItemPicker& navigator, const CSSRuleTable& rules,
                           std::u16string_view text, const RuleTableChange& change) {
    const std::size_t end =
        change.added == change.removed ? change.first + change.added : rules.size();
    std::vector<std::string> titles = navigatorTitles(rules, text, change.first, end);
    const std::size_t replaced = end - change.first - change.added + change.removed;
    // Titles that come out as they were are not handed to the list again.
    std::size_t kept = 0;
    while (replaced == titles.size() && kept < titles.size() &&
           navigator.itemTitle(change.first + 1 + kept) == titles[kept]) {
        ++kept;
    }
    if (kept == titles.size() && replaced == titles.size()) {
        return;
    }
    navigator.spliceItems(change.first + 1, replaced, std::move(titles));
}

// Sets the navigator's items, handing the list only the run of them that differs from what it
// holds.
void replaceNavigatorTitles(ItemPicker& navigator, std::vector<std::string> titles) {
    const std::size_t held = navigator.size();
    std::size_t prefix = 0;
    while (prefix < held && prefix < titles.size() && navigator.itemTitle(prefix) == titles[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < held - prefix && suffix < titles.size() - prefix &&
           navigator.itemTitle(held - 1 - suffix) == titles[titles.size() - 1 - suffix]) {
        ++suffix;
    }
    if (prefix == held && held == titles.size()) {
        return;
    }
    std::vector<std::string> added(
        std::make_move_iterator(titles.begin() + static_cast<std::ptrdiff_t>(prefix)),
        std::make_move_iterator(titles.end() - static_cast<std::ptrdiff_t>(suffix)));
    navigator.spliceItems(prefix, held - prefix - suffix, std::move(added));
}

std::string braceMessage(const std::optional<CSSBraceEditing::Issue>& issue) {
    if (!issue) {
        return {};
    }
    const std::string line = std::to_string(issue->line);
    return issue->kind == CSSBraceEditing::Issue::Kind::unexpectedClose
               ? L("%@ 行目の } に対応する { がありません。", line)
               : L("%@ 行目の { に対応する } がありません。", line);
}

bool shows(const Gtk::ScrolledWindow* scroll, const CSSEditorView* editor) {
    const Gtk::Widget* child = scroll && editor ? scroll->get_child() : nullptr;
    return child && child->gobj() == GTK_WIDGET(editor->sourceView());
}

} // namespace

void AppDelegate::configureEditorView(CSSEditorView& editor) {
    // The editor view itself is set up as plain text when it is made; the controller
    // becomes its delegate here, for as long as both live.
    editor.signalTextChanged().connect(
        sigc::track_obj([this, &editor] { textDidChange(editor); }, *this));
    editor.signalSelectionChanged().connect(
        sigc::track_obj([this, &editor] { textViewDidChangeSelection(editor); }, *this));
    gtk_text_view_set_extra_menu(GTK_TEXT_VIEW(editor.sourceView()), editorContextMenu());
    // The editor belongs to a tab of this controller and goes before it.
    editor.completion().setVocabularySource(
        [this, &editor] { return completionVocabulary(editor); });
    editor.swatches().setPickHandler([this, &editor](const ColorNotation::ColorValue& value) {
        chooseTextColor(editor, value);
    });
}

void AppDelegate::textDidChange(CSSEditorView& editor) {
    if (updating || &editor != code) {
        return;
    }
    forgetEditorScroll();
    tabState().dirty = true;
    activeTab->recovering = false;
    setDocumentEdited(true);
    forgetFieldEdits();
    syncRuleFromCaret();
    // The controller owns `pending`, whose destruction drops the work.
    pending.schedule(typingPause, [this] { applyCSS(); });
}

void AppDelegate::textViewDidChangeSelection(CSSEditorView& editor) {
    if (updating || &editor != code || !code->hasFocus()) {
        return;
    }
    if (programmaticSelection && *programmaticSelection == code->selection()) {
        return; // the program's own selection; the marker stays for the next change
    }
    takeEditorSelection();
}

void AppDelegate::takeEditorSelection() {
    programmaticSelection.reset();
    forgetEditorScroll();
    forgetFieldEdits();
    syncRuleFromCaret();
    refreshNavigator();
    refreshFields();
}

void AppDelegate::syncRuleFromCaret() {
    if (!code) {
        return;
    }
    const auto rule = code->ruleAt(code->selection());
    if (rule) {
        tabState().selector = toUtf8(rule->selector);
        showSelectorText(tabState().selector);
        setRuleLocator(*rule);
    } else {
        tabState().context.reset();
        tabState().selector.clear();
        showSelectorText(tabState().selector);
    }
}

void AppDelegate::replaceCode(const std::string& text, Undo undo) {
    forgetFieldEdits();
    forgetEditorScroll();
    if (code) {
        const UpdatingScope filling(*this);
        if (undo == Undo::record) {
            // One entry on the tab's own undo stack, as a user edit would be.
            code->replaceAllUndoable(text);
            if (const auto rule = inspectorRule()) {
                setEditorSelection(CSSDocument::editingRange(code->text16(), *rule), Reveal::no);
            }
        } else {
            if (code->text() != text) {
                code->setText(text);
            }
            code->clearUndoHistory();
            code->select(TextRange{0, 0});
            setEditorViewport(ScrollPoint{0, 0});
        }
        programmaticSelection = code->selection();
    }
    tabState().dirty = true;
    setDocumentEdited(true);
    applyCSS();
}

void AppDelegate::selectRuleInEditor(const CSSRule& rule, Reveal reveal) {
    setEditorSelection(CSSDocument::editingRange(editorText16(), rule), reveal);
}

void AppDelegate::setEditorSelection(TextRange range, Reveal reveal) {
    forgetEditorScroll();
    if (!code) {
        return;
    }
    const std::int64_t length = code->length();
    if (range.location < 0 || range.length < 0 || range.end() > length) {
        return;
    }
    programmaticSelection = range;
    code->select(range);
    if (reveal != Reveal::yes || range.location >= length) {
        return;
    }
    // Scroll after the pending layout, unless anything moved on in the meantime: a newer
    // selection or edit, another tab's editor, or a different selection.
    const std::int64_t revision = editorRevealRevision;
    const WeakRef<GtkSourceView> editor(code->sourceView());
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, revision, editor, range] {
            const auto view = editor.lock();
            if (!view || !code || code->sourceView() != view.get() ||
                revision != editorRevealRevision || !shows(editorViews.editorScroll, code) ||
                code->selection() != range) {
                return;
            }
            code->scrollRangeToVisible(range);
        },
        *this));
}

void AppDelegate::setEditorViewport(ScrollPoint origin) {
    if (!shows(editorViews.editorScroll, code)) {
        return;
    }
    code->scrollTo(origin);
}

void AppDelegate::attachCodeEditor() {
    forgetEditorScroll();
    if (!code || !editorViews.editorScroll) {
        return;
    }
    if (!shows(editorViews.editorScroll, code)) {
        editorViews.editorScroll->set_child(code->widget());
    }
    if (editorViews.search) {
        editorViews.search->attach(GTK_SOURCE_VIEW(code->widget().gobj()));
    }
    setEditorViewport(ScrollPoint{0, 0});
}

void AppDelegate::refreshNavigator() {
    if (!editorViews.navigator) {
        return;
    }
    ItemPicker& navigator = *editorViews.navigator;
    const auto remembered = navigator.selectedIndex();
    static const CSSRuleTable none;
    const CSSRuleTable& rules = code ? code->locatableTable() : none;
    const std::u16string_view text = editorText16();
    // A caret move leaves the text, and so the list, as it was; typing mostly changes one rule.
    // Either way the navigator keeps its items, changes only those of the changed rules, and
    // its selection follows.
    const std::optional<std::uint64_t> revision =
        code ? std::optional<std::uint64_t>(code->ruleRevision()) : std::nullopt;
    if (revision != navigatorRevision || !revision) {
        const auto change =
            code && navigatorRevision ? code->ruleChangeSince(*navigatorRevision) : std::nullopt;
        const std::string heading = L("セレクタ一覧");
        if (change && navigator.itemTitle(0) == heading &&
            navigator.size() == rules.size() - change->added + change->removed + 1) {
            updateNavigatorTitles(navigator, rules, text, *change);
        } else {
            std::vector<std::string> titles{heading};
            std::vector<std::string> ruleTitles = navigatorTitles(rules, text, 0, rules.size());
            titles.insert(titles.end(), std::make_move_iterator(ruleTitles.begin()),
                          std::make_move_iterator(ruleTitles.end()));
            replaceNavigatorTitles(navigator, std::move(titles));
        }
        navigatorRevision = revision;
    }

    if (const auto index = inspectorRuleIndex()) {
        navigator.selectIndex(*index + 1);
        return;
    }
    navigator.selectIndex(std::min(remembered.value_or(0), rules.size()));
}

void AppDelegate::pickRule() {
    if (!editorViews.navigator) {
        return;
    }
    const auto index = editorViews.navigator->selectedIndex();
    if (!index || *index == 0) {
        return; // the title item
    }
    if (!code || *index - 1 >= code->locatableTable().size()) {
        return;
    }
    const CSSRule rule = code->locatableTable().rule(*index - 1, code->text16());
    tabState().selector = toUtf8(rule.selector);
    showSelectorText(tabState().selector);
    setRuleLocator(rule);
    setEditorSelection(CSSDocument::editingRange(code->text16(), rule), Reveal::yes);
    refreshFields();
}

void AppDelegate::refreshBraceWarning() {
    if (!editorViews.braceWarning) {
        return;
    }
    const std::string message = braceMessage(code ? code->braceIssue() : std::nullopt);
    editorViews.braceWarning->set_text(message);
    editorViews.braceWarning->set_visible(!message.empty());
}

std::string AppDelegate::editorText() const {
    return code ? code->text() : std::string();
}

std::u16string_view AppDelegate::editorText16() const {
    return code ? std::u16string_view(code->text16()) : std::u16string_view();
}

CSSInspector AppDelegate::editorInspector() const {
    return code ? code->inspector() : CSSInspector(std::u16string());
}

} // namespace quarnet
