#pragma once

#include "app/model/TokenFolds.hpp"
#include "platform/DeferredTask.hpp"
#include "platform/SignalConnection.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <vector>

namespace quarnet {

class Utf16Mirror;

// Keeps long tokens and lines of one code editor from breaking its view. Long data: URLs are
// folded, for the eye only: the hidden part of each is invisible text, a marker stands after
// its first units and names the URL's size in its tooltip. The text keeps every unit, and
// copying or cutting a selection takes the hidden units along; a deletion that would take
// hidden units one at a time is refused. A text with a shown line too long to highlight is
// shown without highlighting.
class LongTokenFolding {
public:
    LongTokenFolding(GtkTextView* view, std::function<const Utf16Mirror&()> text);
    ~LongTokenFolding();
    LongTokenFolding(const LongTokenFolding&) = delete;
    LongTokenFolding& operator=(const LongTokenFolding&) = delete;

    // Folds the text as it is now, before the view lays it out.
    void refresh();
    // After an edit: the folds follow once the typing pauses.
    void textChanged();

    [[nodiscard]] const std::vector<TokenFold>& folds() const { return current; }

private:
    [[nodiscard]] GtkTextBuffer* buffer() const;
    void fold(const Utf16Mirror& mirror, std::vector<TokenFold> folds);
    void highlightReadableLinesOnly(const Utf16Mirror& mirror);
    [[nodiscard]] bool selectionHides() const;
    void copySelection(bool cut);
    [[nodiscard]] bool touchesHiddenText(GtkDeleteType type, int count) const;
    bool queryTooltip(int x, int y, GtkTooltip* tooltip) const;

    GtkTextView* view;
    std::function<const Utf16Mirror&()> text;
    GtkTextTag* hidden;
    GtkTextTag* marker;
    std::vector<TokenFold> current;
    DeferredTask pending;
    std::vector<SignalConnection> connections;
};

} // namespace quarnet
