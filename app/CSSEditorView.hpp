#pragma once

#include "app/App.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/CSSInspector.hpp"
#include "css/CSSRule.hpp"
#include "css/CSSTextScan.hpp"
#include "css/TextRange.hpp"
#include "platform/GObjectPtr.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <sigc++/signal.h>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GtkSourceView GtkSourceView;
typedef struct _GtkSourceBuffer GtkSourceBuffer;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _GtkTextIter GtkTextIter;

namespace Gtk {
class TextView;
}

namespace quarnet {

// The code editor of one tab: a GtkSourceView with CSS highlighting whose positions are
// UTF-16 code units, like every text position in Quarnet. Its buffer carries the tab's
// own undo history.
//
// The view keeps its text as UTF-16 in step with every edit and reads the CSS model from it
// at most once per revision of the text, so that everything the controller does after a
// keystroke or a caret move shares one scan instead of copying and scanning the whole text
// for each question.
class CSSCompletionProvider;
class CommentShortcut;
class DeclarationMarks;
class ColorSwatchGutter;
class EditorActions;

class CSSEditorView {
public:
    CSSEditorView();
    ~CSSEditorView();
    CSSEditorView(const CSSEditorView&) = delete;
    CSSEditorView& operator=(const CSSEditorView&) = delete;

    [[nodiscard]] Gtk::TextView& widget() const;
    [[nodiscard]] GtkSourceView* sourceView() const;
    [[nodiscard]] GtkSourceBuffer* buffer() const;

    // Whole text as UTF-8.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] std::int64_t length() const; // in UTF-16 units

    // Whole text as UTF-16, the model's form. The reference stays valid until the next edit.
    [[nodiscard]] const std::u16string& text16() const;
    // Changes with every edit of the text; no two texts of any editors share a revision, so
    // it also tells editors apart.
    [[nodiscard]] std::uint64_t revision() const;

    // The model's reading of the current text, kept up to date edit by edit: after an edit
    // only the top-level blocks around it are read again. Each equals the named model call on
    // text16(); references stay valid until the next edit.
    // CSSDocument::allRules, as a table.
    [[nodiscard]] const CSSRuleTable& ruleTable() const;
    // CSSDocument::nestedRules: read again whole after each edit, but only in a text where a
    // style rule holds a block (nearly always none).
    [[nodiscard]] const std::vector<CSSRule>& nestedRules() const;
    // locatableRules (css/CSSNestedRules.hpp) as a table: allRules and the nested rules, every
    // rule the locator, the navigator and the caret can name. Without nested rules it is
    // ruleTable() itself.
    [[nodiscard]] const CSSRuleTable& locatableTable() const;
    // CSSInspector::isComplete.
    [[nodiscard]] bool isComplete() const;
    // CSSDocument::braceError.
    [[nodiscard]] bool braceError() const;
    // CSSBraceEditing::issue.
    [[nodiscard]] std::optional<CSSBraceEditing::Issue> braceIssue() const;
    // The innermost locatable rule around the range (a nested rule rather than the rule it is
    // written in), none in an incomplete text.
    [[nodiscard]] std::optional<CSSRule> ruleAt(TextRange range) const;
    // An inspector on the current text that answers from this reading, valid until the next
    // edit.
    [[nodiscard]] CSSInspector inspector() const;
    // The revision the locatable table is of now, and which of its rules changed since the
    // table was of an earlier revision (none when that is no longer known, or when the text
    // may have held nested rules in between: read the table whole).
    [[nodiscard]] std::uint64_t ruleRevision() const;
    [[nodiscard]] std::optional<RuleTableChange> ruleChangeSince(std::uint64_t revision) const;

    // Replaces the text as a new document: irreversible, history cleared.
    void setText(std::string_view text);
    // Replaces the whole text as one undoable step restoring the complete previous text.
    void replaceAllUndoable(std::string_view text);
    void clearUndoHistory();
    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    void undo();
    void redo();

    // Selection in UTF-16 units.
    [[nodiscard]] TextRange selection() const;
    void select(TextRange range);
    // Buffer iterators and UTF-16 positions of the current text, converted both ways.
    [[nodiscard]] GtkTextIter iterAt(std::int64_t position) const;
    [[nodiscard]] std::int64_t positionOf(const GtkTextIter& iter) const;

    // Scrolling. A range comes into sight with its first line in the upper third of the
    // view and as much of the rest below it as the view holds.
    void scrollRangeToVisible(TextRange range);
    [[nodiscard]] ScrollPoint viewportOrigin() const;
    void scrollTo(ScrollPoint origin);

    // Whether the user works in the view: it has the keyboard focus, or had it when a menu
    // (its own context menu or the menu bar) took the focus.
    [[nodiscard]] bool hasFocus() const;
    void grabFocus();
    [[nodiscard]] bool isComposing() const;
    // The view's input method: what a key press commits arrives through it.
    [[nodiscard]] GtkIMContext* inputMethod() const;

    // What the view offers while the user writes CSS.
    [[nodiscard]] CSSCompletionProvider& completion() const;
    [[nodiscard]] CommentShortcut& commentShortcut() const;
    // The declarations the page does not support, underlined.
    [[nodiscard]] DeclarationMarks& marks() const;
    // The swatches of the colours the text writes.
    [[nodiscard]] ColorSwatchGutter& swatches() const;

    // A user edit finished (typing, paste, delete, undo or redo); program changes made
    // through setText / replaceAllUndoable report too, and the controller ignores them
    // while it is updating.
    sigc::signal<void()>& signalTextChanged();
    // The insert or selection mark moved.
    sigc::signal<void()>& signalSelectionChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
