#include "platform/ScriptEvaluation.hpp"

#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/IdleTask.hpp"
#include "platform/JavaScriptValue.hpp"
#include "platform/SignalConnection.hpp"
#include "platform/WeakRef.hpp"

#include <memory>
#include <unistd.h>

namespace quarnet {

namespace {

using FinishFunction = JSCValue* (*)(WebKitWebView*, GAsyncResult*, GError**);

// What travels through WebKit's async call as user data. The async operation holds a
// reference on the web view, so dropping the view's other references does not end a pending
// call: WebKit answers it when the page does, or with an error once the view's web process
// ends (a crash, or closeWebView terminating it). Either way the completion runs exactly once.
struct PendingScript {
    FinishFunction finish;
    ScriptCompletion completion;
    // Empties only if something forces the view's dispose while the call is pending; in
    // practice the end of a view shows through webProcessEnded or markPageEnded.
    WeakRef<WebKitWebView> view;
    bool webProcessEnded = false;
    SignalConnection processWatch;
};

constexpr const char* pageEndedKey = "quarnet-page-ended";

bool pageEnded(const WeakRef<WebKitWebView>& view) {
    const GObjectPtr<WebKitWebView> alive = view.lock();
    return !alive || g_object_get_data(G_OBJECT(alive.get()), pageEndedKey);
}

// WebKit answers "unsupported result" (601) both for results it cannot hand back (a Promise,
// a function, a DOM node) and for calls cut short by the view's end; only the first is a
// plain no-value answer.
ScriptResult resultOf(const PendingScript& pending, JSCValue* value, const GError* error) {
    if (error) {
        const bool unsupportedResult =
            g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT);
        const bool viewEnded = pending.webProcessEnded || pageEnded(pending.view);
        if (unsupportedResult && !viewEnded) {
            return {};
        }
        if (unsupportedResult) {
            return {std::nullopt, std::string("the web view closed before the script answered")};
        }
        return {std::nullopt, std::string(error->message ? error->message : "")};
    }
    return {toJson(value), std::nullopt};
}

void scriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingScript> pending(static_cast<PendingScript*>(data));
    GUniquePtr<GError> error;
    auto value = GObjectPtr<JSCValue>::adopt(
        pending->finish(WEBKIT_WEB_VIEW(source), result, outPointer(error)));
    auto completion = std::move(pending->completion);
    const ScriptResult answer = resultOf(*pending, value.get(), error.get());
    pending.reset();
    if (completion) {
        completion(answer);
    }
}

// Hands the pending call to WebKit, or answers it with an error when there is no view.
template <typename Start>
void startScript(WebKitWebView* view, FinishFunction finish, ScriptCompletion completion,
                 Start&& start) {
    if (!WEBKIT_IS_WEB_VIEW(view)) {
        if (completion) {
            postToMainLoop([completion = std::move(completion)] {
                completion({std::nullopt, std::string("no web view to evaluate the script in")});
            });
        }
        return;
    }
    auto pending = std::make_unique<PendingScript>();
    pending->finish = finish;
    pending->completion = std::move(completion);
    pending->view.reset(view);
    pending->processWatch =
        connectSignal(view, "web-process-terminated",
                      [ended = &pending->webProcessEnded](
                          WebKitWebView*, WebKitWebProcessTerminationReason) { *ended = true; });
    // From here WebKit owns the pending call and hands it back to scriptFinished.
    start(pending.release());
}

const char* worldOrNull(const std::string& world) {
    return world.empty() ? nullptr : world.c_str();
}

} // namespace

void evaluateScript(WebKitWebView* view, std::string_view world, const std::string& script,
                    ScriptCompletion completion) {
    const std::string worldName(world);
    startScript(view, webkit_web_view_evaluate_javascript_finish, std::move(completion),
                [&](PendingScript* pending) {
                    webkit_web_view_evaluate_javascript(
                        view, script.data(), static_cast<gssize>(script.size()),
                        worldOrNull(worldName), nullptr, nullptr, scriptFinished, pending);
                });
}

void callAsyncFunction(WebKitWebView* view, std::string_view world, const std::string& body,
                       const std::map<std::string, std::string>& arguments,
                       ScriptCompletion completion) {
    const std::string worldName(world);
    startScript(view, webkit_web_view_call_async_javascript_function_finish, std::move(completion),
                [&](PendingScript* pending) {
                    GVariantDict dictionary;
                    g_variant_dict_init(&dictionary, nullptr);
                    for (const auto& [name, value] : arguments) {
                        // GVariant strings must be UTF-8; a stray byte becomes U+FFFD.
                        GUniquePtr<char> text(g_utf8_make_valid(value.data(), value.size()));
                        g_variant_dict_insert_value(&dictionary, name.c_str(),
                                                    g_variant_new_string(text.get()));
                    }
                    GUniquePtr<GVariant> parameters(
                        g_variant_ref_sink(g_variant_dict_end(&dictionary)));
                    webkit_web_view_call_async_javascript_function(
                        view, body.data(), static_cast<gssize>(body.size()), parameters.get(),
                        worldOrNull(worldName), nullptr, nullptr, scriptFinished, pending);
                });
}

void markPageEnded(WebKitWebView* view) {
    if (WEBKIT_IS_WEB_VIEW(view)) {
        g_object_set_data(G_OBJECT(view), pageEndedKey, GINT_TO_POINTER(1));
    }
}

const std::string& bridgeWorldName() {
    static const std::string name = [] {
        GUniquePtr<char> text(g_strdup_printf("quarnet-bridge-%ld-%08x",
                                              static_cast<long>(getpid()), g_random_int()));
        return std::string(text.get());
    }();
    return name;
}

} // namespace quarnet
