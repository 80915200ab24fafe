#pragma once

#include "platform/GObjectPtr.hpp"

#include <optional>
#include <string>

typedef struct _GtkTextBuffer GtkTextBuffer;
typedef struct _GtkTextMark GtkTextMark;
typedef struct _GtkTextIter GtkTextIter;

namespace quarnet {

// A range of a text buffer that follows its edits, for work that comes back to it later (a
// dialog's answer): text typed at its edges stays outside. The marks go with this object.
class TrackedRange {
public:
    TrackedRange(GtkTextBuffer* buffer, const GtkTextIter& start, const GtkTextIter& end);
    ~TrackedRange();
    TrackedRange(const TrackedRange&) = delete;
    TrackedRange& operator=(const TrackedRange&) = delete;

    [[nodiscard]] GtkTextBuffer* buffer() const { return textBuffer.get(); }
    // The range's text now.
    [[nodiscard]] std::string text() const;
    // Replaces the range's text as one user action, one undo step.
    void replace(const std::string& text);

private:
    GObjectPtr<GtkTextBuffer> textBuffer;
    GtkTextMark* start;
    GtkTextMark* end;
};

} // namespace quarnet
