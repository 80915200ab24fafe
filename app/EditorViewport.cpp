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

std::string navigatorTitle(std::size_t number, const CSSRule& rule) {
    std::string title = "[" + std::to_string(number) + "] ";
    for (const auto& entry : rule.context) {
        title += toUtf8(entry);
        title += " › ";
    }
    title += toUtf8(rule.selector);
    return MenuText::compact(title);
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

// The navigator lists a rule by its number, context and selector; a rule that keeps all
// three keeps its title.
bool sameTitle(const CSSRule& rule, const CSSRule& listed) {
    return rule.selector == listed.selector && rule.context == listed.context;
}

// Titles for the navigator: the title item, then one per rule. What the navigator already
// lists (`listed`, the rules it was filled from) is taken over where it would come out the
// same, and none when nothing would change.
std::optional<std::vector<std::string>> navigatorTitles(const std::vector<CSSRule>& rules,
                                                        const std::vector<CSSRule>* listed,
                                                        const ItemPicker& navigator) {
    const std::string heading = L("セレクタ一覧");
    if (listed && navigator.size() != listed->size() + 1) {
        listed = nullptr; // the navigator no longer holds those titles
    }
    const auto kept = [&](std::size_t index) {
        return listed && index < listed->size() && sameTitle(rules[index], (*listed)[index]);
    };
    if (listed && listed->size() == rules.size() && navigator.itemTitle(0) == heading) {
        bool unchanged = true;
        for (std::size_t index = 0; unchanged && index < rules.size(); ++index) {
            unchanged = kept(index);
        }
        if (unchanged) {
            return std::nullopt;
        }
    }
    std::vector<std::string> titles;
    titles.reserve(rules.size() + 1);
    titles.push_back(heading);
    for (std::size_t index = 0; index < rules.size(); ++index) {
        titles.push_back(kept(index) ? navigator.itemTitle(index + 1)
                                     : navigatorTitle(index + 1, rules[index]));
    }
    return titles;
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
    ++editorRevealRevision;
    tabState().dirty = true;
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
    ++editorRevealRevision;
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
    ++editorRevealRevision;
    if (code) {
        const UpdatingScope filling(*this);
        if (undo == Undo::record) {
            // One entry on the tab's own undo stack, as a user edit would be.
            code->replaceAllUndoable(text);
            if (const auto rule = inspectorRule()) {
                setEditorSelection(CSSDocument(code->text16()).editingRange(*rule), Reveal::no);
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
    setEditorSelection(CSSDocument(editorText16()).editingRange(rule), reveal);
}

void AppDelegate::setEditorSelection(TextRange range, Reveal reveal) {
    ++editorRevealRevision;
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
    ++editorRevealRevision;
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
    const auto remembered = editorViews.navigator->selectedIndex();
    const auto shared =
        code ? code->sharedLocatableRules() : std::make_shared<const std::vector<CSSRule>>();
    const std::vector<CSSRule>& rules = *shared;
    // A caret move leaves the text, and so the list, as it was; typing mostly changes no
    // selector. Either way the navigator keeps its items and only its selection follows.
    if (shared != navigatorRules) {
        if (auto titles = navigatorTitles(rules, navigatorRules.get(), *editorViews.navigator)) {
            editorViews.navigator->setItems(std::move(*titles));
        }
        navigatorRules = shared;
    }
    const std::size_t count = rules.size() + 1;

    if (const auto target = RuleLocator::inspected(rules, ruleLocator(*this))) {
        const auto found = std::find_if(rules.begin(), rules.end(), [&](const CSSRule& rule) {
            return rule.whole == target->whole;
        });
        if (found != rules.end()) {
            editorViews.navigator->selectIndex(static_cast<std::size_t>(found - rules.begin()) + 1);
            return;
        }
    }
    editorViews.navigator->selectIndex(std::min(remembered.value_or(0), count - 1));
}

void AppDelegate::pickRule() {
    if (!editorViews.navigator) {
        return;
    }
    const auto index = editorViews.navigator->selectedIndex();
    if (!index || *index == 0) {
        return; // the title item
    }
    if (!code || *index - 1 >= code->locatableRules().size()) {
        return;
    }
    const CSSRule rule = code->locatableRules()[*index - 1];
    tabState().selector = toUtf8(rule.selector);
    showSelectorText(tabState().selector);
    setRuleLocator(rule);
    setEditorSelection(CSSDocument(code->text16()).editingRange(rule), Reveal::yes);
    refreshFields();
}

void AppDelegate::refreshBraceWarning() {
    if (!editorViews.braceWarning) {
        return;
    }
    const std::string message = braceMessage(CSSBraceEditing::issue(editorText16()));
    editorViews.braceWarning->set_text(message);
    editorViews.braceWarning->set_visible(!message.empty());
}

std::string AppDelegate::editorText() const {
    return code ? code->text() : std::string();
}

std::u16string AppDelegate::editorText16() const {
    return code ? code->text16() : std::u16string();
}

CSSInspector AppDelegate::editorInspector() const {
    return code ? code->inspector() : CSSInspector(std::u16string());
}

} // namespace quarnet
