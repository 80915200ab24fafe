#pragma once

#include "app/model/CompletionProposals.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace quarnet {

class CSSEditorView;
// The provider's state, which the GObject side of the provider reaches too.
struct CSSCompletionState;

// Completion in the code editor: a GtkSourceView completion provider that offers property
// names inside declaration blocks and, after the ":", the values the page's engine takes for
// the property, with the custom properties in scope. It answers from what it already holds
// and never waits for the page: without the engine's vocabulary it offers nothing from the
// engine. Accepting a property name writes "name: " and opens the value completion.
class CSSCompletionProvider {
public:
    // Where the vocabulary comes from; asked whenever completion starts or refilters.
    using VocabularySource = std::function<CompletionVocabulary()>;

    explicit CSSCompletionProvider(CSSEditorView& editor);
    ~CSSCompletionProvider();
    CSSCompletionProvider(const CSSCompletionProvider&) = delete;
    CSSCompletionProvider& operator=(const CSSCompletionProvider&) = delete;

    void setVocabularySource(VocabularySource source);

    // What the completion list offers at the caret now, best first.
    [[nodiscard]] std::vector<CompletionProposal> proposalsAtCaret() const;
    // Puts a proposal in place of the word at the caret, as choosing it in the list does.
    void accept(const CompletionProposal& proposal);

private:
    std::unique_ptr<CSSCompletionState> d;
};

} // namespace quarnet
