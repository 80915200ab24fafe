/*
 * Runs scripts in the bridge's script world of the controller's current web view, either as plain
 * text or as a function body with named arguments. Without a view both calls return at once and
 * the completion is never run. Otherwise a completion is wrapped so that its result is compared
 * with the view and navigation generation noted when the script was sent.
 */
#include "app/App.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WeakRef.hpp"
#include "preview/TrackedCallback.hpp"

#include <utility>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// The answer belongs to the page it was asked of: another tab's view, or a navigation
// started meanwhile, makes it meaningless, so it is dropped without a word.
ScriptCompletion forShownPage(AppDelegate& controller,
                              std::function<void(const ScriptResult&)> completion) {
    // Only a weak reference to the view is held, so a pending answer does not keep it alive. The
    // generation is copied here, while the controller's own is read again when the answer comes.
    TrackedCallback<void(const ScriptResult&)> answer(
        controller, [&controller, evaluating = WeakRef<WebKitWebView>(controller.web),
                     generation = controller.navigationGeneration,
                     completion = std::move(completion)](const ScriptResult& result) {
            const GObjectPtr<WebKitWebView> view = evaluating.lock();
            if (!view || view.get() != controller.web ||
                generation != controller.navigationGeneration) {
                return;
            }
            completion(result);
        });
    return [answer = std::move(answer)](ScriptResult result) { answer(result); };
}

} // namespace

void AppDelegate::eval(const std::string& script,
                       std::function<void(const ScriptResult&)> completion) {
    if (!web) {
        return;
    }
    // Calling an empty std::function throws, so a script sent without a completion goes out
    // unwrapped.
    if (!completion) {
        evaluateScript(web, bridgeWorldName(), script);
        return;
    }
    evaluateScript(web, bridgeWorldName(), script, forShownPage(*this, std::move(completion)));
}

void AppDelegate::evalAsync(const std::string& body,
                            const std::map<std::string, std::string>& arguments,
                            std::function<void(const ScriptResult&)> completion) {
    if (!web) {
        return;
    }
    callAsyncFunction(web, bridgeWorldName(), body, arguments,
                      forShownPage(*this, std::move(completion)));
}

} // namespace quarnet
