#include "platform/ScriptEvaluation.hpp"

#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/IdleTask.hpp"
#include "platform/JavaScriptValue.hpp"

#include <memory>
#include <unistd.h>

namespace quarnet {

namespace {

using FinishFunction = JSCValue* (*)(WebKitWebView*, GAsyncResult*, GError**);

// What travels through WebKit's async call as user data. The async operation keeps the web
// view alive until it answers, and WebKit answers every pending call with an error when the
// view is disposed, so the completion is reached exactly once.
struct PendingScript {
    FinishFunction finish;
    ScriptCompletion completion;
};

ScriptResult resultOf(JSCValue* value, const GError* error) {
    if (error) {
        // Promises, functions and DOM nodes evaluate fine but cannot cross to us.
        if (g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)) {
            return {};
        }
        return {std::nullopt, std::string(error->message ? error->message : "")};
    }
    return {toJson(value), std::nullopt};
}

void scriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingScript> pending(static_cast<PendingScript*>(data));
    GUniquePtr<GError> error;
    auto value =
        GObjectPtr<JSCValue>::adopt(pending->finish(WEBKIT_WEB_VIEW(source), result, outPointer(error)));
    if (pending->completion) {
        pending->completion(resultOf(value.get(), error.get()));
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
    auto pending = std::make_unique<PendingScript>(PendingScript{finish, std::move(completion)});
    start(pending.release());
}

const char* worldOrNull(const std::string& world) { return world.empty() ? nullptr : world.c_str(); }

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
    startScript(view, webkit_web_view_call_async_javascript_function_finish,
                std::move(completion), [&](PendingScript* pending) {
                    GVariantDict dictionary;
                    g_variant_dict_init(&dictionary, nullptr);
                    for (const auto& [name, value] : arguments) {
                        g_variant_dict_insert_value(&dictionary, name.c_str(),
                                                    g_variant_new_string(value.c_str()));
                    }
                    GUniquePtr<GVariant> parameters(
                        g_variant_ref_sink(g_variant_dict_end(&dictionary)));
                    webkit_web_view_call_async_javascript_function(
                        view, body.data(), static_cast<gssize>(body.size()), parameters.get(),
                        worldOrNull(worldName), nullptr, nullptr, scriptFinished, pending);
                });
}

const std::string& bridgeWorldName() {
    static const std::string name = [] {
        GUniquePtr<char> text(
            g_strdup_printf("quarnet-bridge-%ld-%08x", static_cast<long>(getpid()), g_random_int()));
        return std::string(text.get());
    }();
    return name;
}

} // namespace quarnet
