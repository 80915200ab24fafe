// Script evaluation against a real page: the values each kind of result arrives as, errors,
// the private world, async functions with arguments, and delivery when the view goes away.

#include "platform/WeakRef.hpp"
#include "platform/WebViewClosing.hpp"
#include "tests/bridge/PlainWebView.hpp"
#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// The page redefines what a bridge relies on; none of it may reach the private world.
constexpr const char* pageHTML = R"(<!doctype html><p id="text">page</p><script>
    window.pageValue = 1;
    Element.prototype.matches = () => "hijacked";
</script>)";

// Each test starts with its own view and a freshly loaded page, whose inline script has already
// changed the page's globals.
class ScriptEvaluationTest : public ::testing::Test {
protected:
    // The address only gives the document its base and origin; the HTML comes from the string.
    void SetUp() override { ASSERT_TRUE(page.loadHTML(pageHTML, "http://example.test/")); }

    PlainWebView page;
};

// Here std::nullopt means that no value arrived, while json(nullptr) is a value, the JavaScript
// null. The cases "undefined" and "null" differ in just this.
struct ValueCase {
    const char* script;
    std::optional<json> expected;
};

TEST_F(ScriptEvaluationTest, ResultsArriveAsJsonOnceAndNeverInsideTheCall) {
    const ValueCase cases[] = {
        {"true", json(true)},
        {"1 > 2", json(false)},
        {"'a \"quoted\" é 😀 /'", json("a \"quoted\" é 😀 /")},
        {"42", json(42)},
        {"0.25", json(0.25)},
        {"null", json(nullptr)},
        {"({list: [1, 2.5, null], text: 'x', flag: false, nested: {n: -3}})",
         json::parse(
             R"({"list": [1, 2.5, null], "text": "x", "flag": false, "nested": {"n": -3}})")},
        {"undefined", std::nullopt},
        // Results WebKit cannot hand back count as no value, not as errors.
        {"Promise.resolve(1)", std::nullopt},
        {"document.body", std::nullopt},
        {"(function () {})", std::nullopt},
    };
    for (const auto& testCase : cases) {
        int calls = 0;
        std::optional<ScriptResult> answer;
        evaluateScript(page.view(), bridgeWorldName(), testCase.script, [&](ScriptResult result) {
            ++calls;
            answer = std::move(result);
        });
        // The main loop has not run since the call, so a count above 0 would mean that the
        // completion ran inside evaluateScript, before the caller could go on.
        EXPECT_EQ(calls, 0) << testCase.script;
        ASSERT_TRUE(runUntil([&] { return calls > 0; })) << testCase.script;
        // Keeps the loop turning after the first answer, so that a second one would be counted.
        runFor(std::chrono::milliseconds(20));
        EXPECT_EQ(calls, 1) << testCase.script;
        // Holds for the cases without a value too: neither undefined nor a promise may be reported
        // as an error.
        EXPECT_FALSE(answer->error) << testCase.script << ": " << *answer->error;
        EXPECT_EQ(answer->value, testCase.expected) << testCase.script;
    }
}

TEST_F(ScriptEvaluationTest, ThrowsAndSyntaxErrorsAreErrors) {
    const auto thrown = page.evaluate(bridgeWorldName(), "throw new Error('boom')");
    ASSERT_TRUE(thrown.error);
    // The message of the thrown error has to survive in the text, whatever else stands around it.
    EXPECT_NE(thrown.error->find("boom"), std::string::npos) << *thrown.error;
    EXPECT_FALSE(thrown.value);

    EXPECT_TRUE(page.evaluate({}, "this is not javascript").error);
    // A throw inside an async function becomes a rejected promise, so this and the next call cover
    // both ways to reject: by throwing and by awaiting a rejection.
    EXPECT_TRUE(page.callAsync(bridgeWorldName(), "throw new TypeError('late')").error);
    const auto rejected =
        page.callAsync(bridgeWorldName(), "return await Promise.reject(new Error('rejected'))");
    ASSERT_TRUE(rejected.error);
    EXPECT_NE(rejected.error->find("rejected"), std::string::npos) << *rejected.error;
}

TEST_F(ScriptEvaluationTest, TheBridgeWorldSharesTheDocumentButNotThePageGlobals) {
    EXPECT_EQ(page.evaluate({}, "typeof window.pageValue").value, json("number"));
    EXPECT_EQ(page.evaluate(bridgeWorldName(), "typeof window.pageValue").value, json("undefined"));
    // The page's own version would return the string "hijacked". A boolean shows that this world
    // has its own Element.prototype over the same document.
    EXPECT_EQ(page.evaluate(bridgeWorldName(), "document.body.matches('body')").value, json(true));
    EXPECT_EQ(page.evaluate(bridgeWorldName(), "document.getElementById('text').textContent").value,
              json("page"));

    // A script sent without a completion still runs.
    evaluateScript(page.view(), bridgeWorldName(), "window.bridgeValue = 'set'");
    // With no completion to wait for, the effect is polled: every round sends another script and
    // waits for its answer.
    EXPECT_TRUE(runUntil([&] {
        return page.evaluate(bridgeWorldName(), "window.bridgeValue").value == json("set");
    }));
    // Isolation holds the other way as well: a global set in the private world stays invisible to
    // the page.
    EXPECT_EQ(page.evaluate({}, "typeof window.bridgeValue").value, json("undefined"));

    EXPECT_NE(bridgeWorldName().find("quarnet-bridge-"), std::string::npos);
    // The same address twice means that one string is handed out by reference, so callers may keep
    // the reference instead of a copy.
    EXPECT_EQ(&bridgeWorldName(), &bridgeWorldName());
}

TEST_F(ScriptEvaluationTest, AsyncFunctionsGetTheirArgumentsAndMayAwait) {
    // Holds what would break if it were pasted into script source: both kinds of quotes, a
    // backslash, a closing script tag, and letters outside ASCII. It must come back unchanged.
    const std::string key = "a \"quoted\" 'key' é 😀 \\ / </script>";
    const auto result = page.callAsync(bridgeWorldName(),
                                       "await new Promise(resolve => setTimeout(resolve, 10));"
                                       "return {echo: key, other, length: key.length};",
                                       {{"key", key}, {"other", ""}});
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_TRUE(result.value);
    EXPECT_EQ(result.value->value("echo", ""), key);
    // The fallback "?" tells an empty argument from a lost one: only a key that arrived as an
    // empty string gives "".
    EXPECT_EQ(result.value->value("other", "?"), "");
    EXPECT_EQ(page.callAsync({}, "return typeof pageValue").value, json("number"));
    EXPECT_EQ(page.callAsync(bridgeWorldName(), "return undefined").value, std::nullopt);
}

// What a completion saw, kept outside the test body so a late answer has somewhere to go.
struct Delivery {
    int calls = 0;
    ScriptResult result;
};

// The completion holds its own reference to the delivery. Once WebKit's side has dropped the
// completion, use_count() is back to 1, which the closing tests use to find leaks.
ScriptCompletion recordInto(const std::shared_ptr<Delivery>& delivery) {
    return [delivery](ScriptResult result) {
        ++delivery->calls;
        delivery->result = std::move(result);
    };
}

TEST_F(ScriptEvaluationTest, ClosingTheViewAnswersPendingCallsWithAnErrorAndFreesIt) {
    auto pendingCall = std::make_shared<Delivery>();
    auto hungScript = std::make_shared<Delivery>();
    // Two ways to hang: a promise that never settles, and below it a loop that blocks the page's
    // script thread. The promise goes first because nothing sent after the loop would get to run.
    callAsyncFunction(page.view(), bridgeWorldName(), "return await new Promise(() => {})", {},
                      recordInto(pendingCall));
    evaluateScript(page.view(), {}, "for (;;) {}", recordInto(hungScript));
    runFor(std::chrono::milliseconds(200));
    ASSERT_EQ(pendingCall->calls, 0) << "the promise never settles";
    ASSERT_EQ(hungScript->calls, 0) << "the page is stuck";

    // Moves the fixture's reference out, so that the test decides when the last one it knows of
    // goes away.
    auto view = page.detachView();
    // Watches without owning, and is set up while the view is still alive.
    WeakRef<WebKitWebView> watch(view);
    // Closing comes before the reference is dropped, as the pending calls have to be answered by
    // the closing and not by the scripts, which never end.
    closeWebView(view.get());
    view.reset();

    ASSERT_TRUE(runUntil([&] { return pendingCall->calls > 0 && hungScript->calls > 0; }));
    // Leaves time for a second answer, which the exact counts below would reveal.
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(pendingCall->calls, 1);
    EXPECT_TRUE(pendingCall->result.error);
    EXPECT_EQ(hungScript->calls, 1);
    EXPECT_TRUE(hungScript->result.error);
    EXPECT_FALSE(hungScript->result.value);
    EXPECT_EQ(pendingCall.use_count(), 1) << "the completion was released";
    EXPECT_TRUE(runUntil([&] { return watch.expired(); })) << "nothing keeps the view alive";
}

// A page whose load has just started holds the calls sent to it until its web process runs
// them (a first load even has to start that process): closing the view then must still
// answer them, not strand them together with the view.
TEST(ScriptEvaluation, ClosingAViewWhileItLoadsAnswersTheCallsSentToIt) {
    TestHTTPServer server(fixturePath("bridge"));
    server.setNoAnswer("/pending.html");
    struct LoadCase {
        bool loadedBefore;
        std::string url;
    };
    // A first load of an ordinary page, a first load of the path given to setNoAnswer, and that
    // same path in a view that has already shown a page.
    const LoadCase cases[] = {{false, server.url("/pages/blank.html")},
                              {false, server.url("/pending.html")},
                              {true, server.url("/pending.html")}};
    for (const LoadCase& testCase : cases) {
        const std::string name = testCase.url + (testCase.loadedBefore ? " after a page" : "");
        PlainWebView page;
        if (testCase.loadedBefore) {
            ASSERT_TRUE(page.loadHTML("<p>first</p>", "http://example.test/"));
        }
        auto pendingCall = std::make_shared<Delivery>();
        auto plainCall = std::make_shared<Delivery>();
        // Called directly because the fixture's loadURI would wait for the end of the load, and
        // the calls have to be sent while it is still under way.
        webkit_web_view_load_uri(page.view(), testCase.url.c_str());
        callAsyncFunction(page.view(), bridgeWorldName(), "return await new Promise(() => {})", {},
                          recordInto(pendingCall));
        evaluateScript(page.view(), bridgeWorldName(), "1", recordInto(plainCall));

        // The main loop does not run between sending the calls and closing the view, so no answer
        // can have been delivered yet.
        auto view = page.detachView();
        WeakRef<WebKitWebView> watch(view);
        closeWebView(view.get());
        view.reset();

        EXPECT_TRUE(runUntil([&] { return pendingCall->calls > 0 && plainCall->calls > 0; }))
            << name;
        // Only the call that can never finish must end in an error. For the plain script it is
        // enough to be answered, with a value or without.
        EXPECT_TRUE(pendingCall->result.error) << name;
        EXPECT_EQ(pendingCall.use_count(), 1) << name;
        EXPECT_TRUE(runUntil([&] { return watch.expired(); })) << name;
    }
}

TEST(ScriptEvaluation, NoViewAnswersWithAnErrorOnTheMainLoop) {
    // Both calls share one delivery: the count has to go from 0 to 2, and the result checked is
    // that of whichever answer came last.
    auto delivery = std::make_shared<Delivery>();
    evaluateScript(nullptr, bridgeWorldName(), "1", recordInto(delivery));
    callAsyncFunction(nullptr, {}, "return 1", {}, recordInto(delivery));
    EXPECT_EQ(delivery->calls, 0);
    ASSERT_TRUE(runUntil([&] { return delivery->calls == 2; }));
    EXPECT_TRUE(delivery->result.error);
    evaluateScript(nullptr, {}, "1"); // nothing to answer, nothing to crash
}

} // namespace
} // namespace quarnet::testing
