#include "app/App.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WeakRef.hpp"
#include "preview/TrackedCallback.hpp"

#include <utility>
#include <webkit/webkit.h>

namespace quarnet {

void AppDelegate::eval(const std::string& script,
                       std::function<void(const ScriptResult&)> completion) {
    if (!web) {
        return;
    }
    if (!completion) {
        evaluateScript(web, bridgeWorldName(), script);
        return;
    }
    // The answer belongs to the page it was asked of: another tab's view, or a navigation
    // started meanwhile, makes it meaningless, so it is dropped without a word.
    TrackedCallback<void(const ScriptResult&)> answer(
        *this, [this, evaluating = WeakRef<WebKitWebView>(web), generation = navigationGeneration,
                completion = std::move(completion)](const ScriptResult& result) {
            const GObjectPtr<WebKitWebView> view = evaluating.lock();
            if (!view || view.get() != web || generation != navigationGeneration) {
                return;
            }
            completion(result);
        });
    evaluateScript(web, bridgeWorldName(), script,
                   [answer = std::move(answer)](ScriptResult result) { answer(result); });
}

} // namespace quarnet
