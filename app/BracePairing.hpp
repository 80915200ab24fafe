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

// Expands a "{" that the user types into a brace pair around an indented empty line.
//
// Only text that arrives through the view's input method counts as typed: paste and
// program edits reach the buffer's insert-text without a commit and are never paired.
// GtkTextView connects to its input method's commit signal before anyone else can, so an
// emission hook notes each commit (and whether a selection or composition was in the
// way) before the view handles it, and the buffer's insert-text handler swaps the lone
// "{" for the pair within the view's own user action, one undo step.
class BracePairing {
public:
    struct Callbacks {
        // A commit of the view's input method starts and ends; the edits in between are
        // one typing action.
        std::function<void()> commitBegan;
        std::function<void()> commitEnded;
    };

    BracePairing(GtkTextView* view, Callbacks callbacks);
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
    // Answers whether the insertion was replaced by a pair.
    bool pairTypedBrace(GtkTextIter* location, const char* text, int length);
    friend struct CommitHook;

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
