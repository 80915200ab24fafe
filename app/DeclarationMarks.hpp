#pragma once

#include "css/TextRange.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

class CSSEditorView;

// The declarations of the editor's text that the page does not support, underlined where they
// are written, each with its reason as the tooltip. Marks follow the text as it is edited
// and are replaced as a whole when the page has judged the text again. Display only: the
// text and its undo history are untouched.
class DeclarationMarks {
public:
    struct Mark {
        TextRange range;
        std::string reason;
    };

    explicit DeclarationMarks(CSSEditorView& editor);
    ~DeclarationMarks();
    DeclarationMarks(const DeclarationMarks&) = delete;
    DeclarationMarks& operator=(const DeclarationMarks&) = delete;

    // Replaces every mark; ranges are UTF-16 positions of the current text.
    void show(const std::vector<Mark>& marks);
    void clear();

    // The marks as they stand in the text now, in text order.
    [[nodiscard]] std::vector<Mark> marks() const;
    // The reason of the mark at a position of the text, if one is there.
    [[nodiscard]] std::optional<std::string> reasonAt(std::int64_t position) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
