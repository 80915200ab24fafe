#pragma once

#include "platform/SignalConnection.hpp"

#include <functional>
#include <string>
#include <vector>

typedef struct _GtkTextView GtkTextView;
typedef struct _GtkTextBuffer GtkTextBuffer;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _GtkTextIter GtkTextIter;

namespace quarnet {

class CSSEditorView;

// The characters that come in pairs, as the user types them: a "{" expands into a brace pair
// around an indented empty line, "(", "[" and the quotes get their closer, and a closer typed
// where the same closer already waits types over it (CSSBraceEditing::typed decides).
//
// Only text that arrives through the view's input method counts as typed: paste and
// program edits reach the buffer's insert-text without a commit and are never paired.
// GtkTextView connects to its input method's commit signal before anyone else can, so an
// emission hook notes each commit (and whether a selection or composition was in the
// way) before the view handles it, and the buffer's insert-text handler swaps the lone
// character for its answer within the view's own user action, one undo step.
class BracePairing {
public:
    struct Callbacks {
        // A commit of the view's input method starts and ends; the edits in between are
        // one typing action.
        std::function<void()> commitBegan;
        std::function<void()> commitEnded;
    };

    BracePairing(CSSEditorView& editor, Callbacks callbacks);
    ~BracePairing();
    BracePairing(const BracePairing&) = delete;
    BracePairing& operator=(const BracePairing&) = delete;

    // The view's input method (owned by the view).
    [[nodiscard]] GtkIMContext* inputMethod() const { return context; }
    // An input-method composition (preedit) is in progress.
    [[nodiscard]] bool isComposing() const { return composing; }

private:
    void commitStarting(const char* text);
    void commitFinished();
    // Answers whether the insertion was replaced by the character's answer.
    bool pairTyped(GtkTextIter* location, const char* text, int length);
    friend struct CommitHook;

    CSSEditorView& editor;
    GtkTextView* view;
    GtkTextBuffer* buffer;
    GtkIMContext* context = nullptr;
    Callbacks callbacks;

    // State of the commit being delivered, valid between the hook and the after-handler.
    bool inCommit = false;
    bool commitHadSelection = false;
    bool commitEndsComposition = false;
    std::string committed;

    bool composing = false;
    // The composition just ended; the commit that follows still belongs to it.
    bool compositionEnding = false;
    bool replacing = false;

    std::vector<SignalConnection> connections;
};

} // namespace quarnet
