// What completion in the code editor knows of the page: the engine's properties and keywords,
// and the custom properties of the page's own stylesheets. Both are asked of the page when
// its bridge is ready and kept, so that completion never waits for the page.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/model/CompletionProposals.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/EngineVocabulary.hpp"
#include "tabs/PreviewTab.hpp"

#include <memory>
#include <utility>

namespace quarnet {

void AppDelegate::askPageVocabulary() {
    if (!web) {
        return;
    }
    if (!engineVocabulary) {
        // The engine checks its keywords in slices, letting the page paint in between.
        evalAsync(vocabularyBody(), vocabularyArguments(), [this](const ScriptResult& result) {
            if (engineVocabulary || !result.value) {
                return;
            }
            if (auto vocabulary = parseEngineVocabulary(*result.value)) {
                engineVocabulary = std::make_shared<const EngineVocabulary>(std::move(*vocabulary));
            }
        });
    }
    // eval answers only while the view and its document are the ones asked, so the answer
    // belongs to the active tab.
    eval(customPropertiesScript(), [this](const ScriptResult& result) {
        if (!result.value || !activeTab) {
            return;
        }
        activeTab->pageCustomProperties = std::make_shared<const std::vector<std::string>>(
            parseCustomPropertyNames(*result.value));
    });
}

CompletionVocabulary AppDelegate::completionVocabulary(const CSSEditorView& editor) const {
    CompletionVocabulary vocabulary;
    vocabulary.engine = engineVocabulary;
    for (const auto& tab : tabs) {
        if (tab->editor.get() == &editor) {
            vocabulary.pageCustomProperties = tab->pageCustomProperties;
        }
    }
    return vocabulary;
}

} // namespace quarnet
