#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <webkit/webkit.h>

namespace quarnet {

// The answer of one script run in a page. value is none for undefined and for results WebKit
// cannot hand back (a Promise from a plain evaluation, a function, a DOM node); error holds
// the message of a thrown exception or of a failed evaluation (the view went away).
struct ScriptResult {
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
};

using ScriptCompletion = std::function<void(ScriptResult)>;

// Evaluates script in the main frame of view, in the script world of that name (empty: the
// page's own world). The completion owns what it captured and runs exactly once, on the main
// loop and never before this call returns, also when the evaluation fails because the view
// was destroyed meanwhile. Without a completion the script runs and its answer is dropped.
// Staleness (another page, another tab) is the caller's to check inside its completion.
// A call still pending keeps the view alive until the page answers; closeWebView()
// (WebViewClosing.hpp) makes a removed view answer at once. Completions must not throw.
void evaluateScript(WebKitWebView* view, std::string_view world, const std::string& script,
                    ScriptCompletion completion = {});

// Calls an async function body (it may await) with named string arguments, which the body
// sees as local variables: callAsyncFunction(view, world, "return await f(key)", {{"key", k}},
// ...). Same delivery guarantees as evaluateScript.
void callAsyncFunction(WebKitWebView* view, std::string_view world, const std::string& body,
                       const std::map<std::string, std::string>& arguments,
                       ScriptCompletion completion);

// Tells the calls still pending in view that its page is being ended on purpose, right
// before its web process is terminated (closeWebView does this): WebKit may cut them short
// before it reports the end of the process, and they must still read as errors.
void markPageEnded(WebKitWebView* view);

// The private script world of the page bridge, one name per process.
[[nodiscard]] const std::string& bridgeWorldName();

} // namespace quarnet
