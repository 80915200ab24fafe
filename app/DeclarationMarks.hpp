#pragma once

#include "css/TextRange.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

class CSSEditorView;
struct UnsupportedDeclaration;

// The declarations of the editor's text that the page does not support, underlined where they
// are written, each with its reason as the tooltip. The underlines are text tags, so they
// follow the text as it is edited, and they are replaced as a whole when the page has judged
// the text again. Display only: the text and its undo history are untouched.
class DeclarationMarks {
public:
    // A text with more rejected declarations than this is broken throughout; the first of
    // them are underlined, and the status line counts them all.
    static constexpr std::size_t maximumMarks = 1000;

    struct Mark {
        TextRange range;
        std::string reason;
        bool operator==(const Mark&) const = default;
    };

    explicit DeclarationMarks(CSSEditorView& editor);
    ~DeclarationMarks();
    DeclarationMarks(const DeclarationMarks&) = delete;
    DeclarationMarks& operator=(const DeclarationMarks&) = delete;

    // Replaces every underline; spans are UTF-16 positions of the current text.
    void show(const std::vector<UnsupportedDeclaration>& declarations);
    void clear();

    // The underlines as they stand in the text now, in text order.
    [[nodiscard]] std::vector<Mark> marks() const;
    // The reason of the underline at a position of the text, if one is there.
    [[nodiscard]] std::optional<std::string> reasonAt(std::int64_t position) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
