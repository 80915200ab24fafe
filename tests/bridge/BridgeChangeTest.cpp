// Changes sent against the text a page holds: random edits of real stylesheets, sent to one
// page whole and to another as the application sends them (declaration blocks changed in place
// where it can), must leave both pages styled alike and their sheets holding the same rules.

#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/SentTexts.hpp"
#include "tests/support/BridgePage.hpp"
#include "tests/support/MainLoop.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Every computed value of every element and of its ::before and ::after, one line each. Running
// animations and transitions are cancelled first: the two pages start them at other moments.
const char* const computedStyles = R"js((() => {
    document.getAnimations().forEach((animation) => animation.cancel());
    const lines = [];
    for (const element of document.querySelectorAll('body, body *')) {
        if (element.closest('[data-quarnet-ui]')) {
            continue;
        }
        for (const pseudo of [null, '::before', '::after']) {
            const style = getComputedStyle(element, pseudo);
            let line = element.tagName + '.' + element.className + (pseudo || '') + ' ';
            for (let index = 0; index < style.length; index += 1) {
                line += style[index] + ':' + style.getPropertyValue(style[index]) + ';';
            }
            lines.push(line);
        }
    }
    return lines.join('\n');
})())js";

std::string sheetRulesScript(const std::string& kind) {
    return "(() => { const style = document.querySelector('style[data-quarnet-ui=" + kind +
           "]'); return style && style.sheet ? Array.from(style.sheet.cssRules)"
           ".map((rule) => rule.cssText).join('\\n') : null; })()";
}

std::string heldTextScript(const std::string& kind) {
    return "document.querySelector('style[data-quarnet-ui=" + kind + "]')?.textContent ?? null";
}

// The first line where two dumps differ, for the failure message.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream left(expected);
    std::istringstream right(actual);
    std::string a;
    std::string b;
    while (std::getline(left, a) && std::getline(right, b)) {
        if (a != b) {
            // The first value that differs, with the element it belongs to.
            std::size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) {
                ++at;
            }
            const std::size_t start = a.rfind(';', at) == std::string::npos ? 0 : a.rfind(';', at);
            return a.substr(0, a.find(' ')) + "\nwhole: " + a.substr(start, 200) +
                   "\nchanged: " + b.substr(start, 200);
        }
    }
    return "the dumps differ in length";
}

// Random edits as a user makes them: mostly inside declaration blocks (values, declarations
// added and removed, comments, priorities, now and then text the parser reads differently from
// the scan), sometimes to selectors and whole rules, rarely a stray character anywhere.
class Editor {
public:
    explicit Editor(unsigned seed) : random(seed) {}

    std::u16string edit(std::u16string text) {
        const auto rules = CSSDocument(text).allRules();
        const int kind = pick(100);
        if (rules.empty() || kind < 3) {
            const auto at = static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1));
            text.insert(
                at, one(std::array<std::u16string_view, 6>{u"{", u"}", u";", u"\"", u"/*", u")"}));
            return text;
        }
        const CSSRule& rule = rules[static_cast<std::size_t>(pick(static_cast<int>(rules.size())))];
        if (kind < 10) {
            text.insert(static_cast<std::size_t>(rule.body.location - 1), u" div");
            return text;
        }
        if (kind < 15) {
            text.insert(static_cast<std::size_t>(rule.whole.end()),
                        u"\n.added-" + std::u16string(1, u'a' + pick(5)) + u" { color: red }");
            return text;
        }
        if (kind < 18) {
            text.erase(static_cast<std::size_t>(rule.whole.location),
                       static_cast<std::size_t>(rule.whole.length));
            return text;
        }
        const std::u16string_view body =
            std::u16string_view(text).substr(static_cast<std::size_t>(rule.body.location),
                                             static_cast<std::size_t>(rule.body.length));
        const auto declarations = CSSDocument::declarations(body);
        const auto inBody = [&](std::int64_t offset) {
            return static_cast<std::size_t>(rule.body.location + offset);
        };
        const int action = pick(10);
        if (declarations.empty() || action < 3) {
            text.insert(inBody(rule.body.length), u" " + declaration() + u";");
        } else {
            const CSSDeclaration& chosen =
                declarations[static_cast<std::size_t>(pick(static_cast<int>(declarations.size())))];
            const std::size_t at = inBody(chosen.range.location);
            const auto length = static_cast<std::size_t>(chosen.range.length);
            if (action < 7) {
                const std::u16string property =
                    chosen.property.empty() ? std::u16string(u"color") : chosen.property;
                text.replace(at, length, u" " + property + u": " + value() + u";");
            } else if (action < 8) {
                text.erase(at, length);
            } else if (action < 9) {
                text.insert(at, u" /* 注記 } */");
            } else {
                text.insert(at, one(std::array<std::u16string_view, 4>{
                                    u" content: \"a\nb\";", u" width: 1px ];", u" top: calc(1px;",
                                    u" color: red !important;"}));
            }
        }
        return text;
    }

    // A value typed over one declaration's, valid for any property, as typing in the
    // inspector or the editor gives it.
    std::u16string typeValue(std::u16string text) {
        const auto rules = CSSDocument(text).allRules();
        if (rules.empty()) {
            return text;
        }
        const CSSRule& rule = rules[static_cast<std::size_t>(pick(static_cast<int>(rules.size())))];
        const auto declarations = CSSDocument::declarations(
            std::u16string_view(text).substr(static_cast<std::size_t>(rule.body.location),
                                             static_cast<std::size_t>(rule.body.length)));
        if (declarations.empty()) {
            return text;
        }
        const CSSDeclaration& chosen =
            declarations[static_cast<std::size_t>(pick(static_cast<int>(declarations.size())))];
        if (chosen.property.empty()) {
            return text;
        }
        const std::u16string value =
            chosen.property.find(u"color") != std::u16string::npos
                ? u"rgb(" + toUtf16(std::to_string(pick(256))) + u", 10, 20)"
                : one(std::array<std::u16string_view, 4>{u"inherit", u"initial", u"unset",
                                                         u"revert"});
        text.replace(static_cast<std::size_t>(rule.body.location + chosen.range.location),
                     static_cast<std::size_t>(chosen.range.length),
                     u" " + chosen.property + u": " + value + u";");
        return text;
    }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    template <std::size_t N> std::u16string one(const std::array<std::u16string_view, N>& from) {
        return std::u16string(from[static_cast<std::size_t>(pick(static_cast<int>(N)))]);
    }

    std::u16string value() {
        return one(std::array<std::u16string_view, 14>{
            u"red", u"rgb(1, 2, 3)", u"0", u"12px", u"1em !important", u"var(--ts-primary)",
            u"calc(1px + 2%)", u"url(img/a.png)", u"inherit", u"unknown(1;2)", u"\"x\"", u"",
            u"bogus value", u"#abc"});
    }

    std::u16string declaration() {
        return one(std::array<std::u16string_view, 10>{
                   u"color", u"background-color", u"margin-top", u"padding", u"display",
                   u"font-weight", u"border", u"width", u"--custom", u"text-align"}) +
               u": " + value();
    }

    std::mt19937 random;
};

struct Pages {
    BridgePage whole;
    BridgePage changed;
};

// Loads the page in both views.
bool loadBoth(Pages& pages, const std::string& url) {
    return pages.whole.load(url) && pages.changed.load(url);
}

struct ChangeCounts {
    int inPlace = 0;  // steps after which the changed page's <style> text lags behind
    int appended = 0; // sheets of declarations appended instead
};

// After each step both pages must show the same styles and hold the same rules; counts how the
// changed page took the steps. Appended declarations are compared as they style the page, then
// written into their rules for the rules to be compared.
void expectAlike(Pages& pages, const std::string& kind, const std::u16string& text, int step,
                 ChangeCounts& counts) {
    // A whole text that imports applies once its imports have arrived, which the page that
    // changed declarations in place does not wait for: the two agree once both have settled.
    std::optional<json> whole;
    std::optional<json> changed;
    const bool alike = runUntil(
        [&] {
            whole = pages.whole.call(computedStyles);
            changed = pages.changed.call(computedStyles);
            return whole && changed && *whole == *changed;
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(whole && changed && whole->is_string());
    ASSERT_TRUE(alike) << "step " << step << "\n"
                       << firstDifference(whole->get<std::string>(), changed->get<std::string>())
                       << "\ntext:\n"
                       << toUtf8(text);
    if (pages.changed.call(heldTextScript(kind)) != json(toUtf8(text))) {
        ++counts.inPlace;
    }
    // Appended sheets pile up over a few steps before their declarations go into the rules.
    if (kind == "override" && step % 4 != 3) {
        return;
    }
    const auto settled = pages.changed.call("window.__quarnet.settleChanges()");
    if (settled && settled->is_number_integer() && settled->get<int>() > 0) {
        counts.appended += settled->get<int>();
        ASSERT_EQ(pages.changed.call(computedStyles), whole) << "step " << step << " settled";
    }
    ASSERT_EQ(pages.whole.call(sheetRulesScript(kind)), pages.changed.call(sheetRulesScript(kind)))
        << "step " << step << "\n"
        << toUtf8(text);
}

constexpr int stepsPerSheet = 40;
constexpr int typedPerSheet = 20;

TEST(BridgeChangeTest, OverrideChangesStyleThePageAsTheWholeTextDoes) {
    TestHTTPServer server(fixturePath("bridge/change"));
    Pages pages;
    ASSERT_TRUE(loadBoth(pages, server.url("/change.html")));
    Editor editor(1501);
    std::int64_t token = 0;
    ChangeCounts counts;
    int steps = 0;
    for (const std::string& sheet :
         {fixturePath("css/framework.css"), fixturePath("../../resources/demo/demo.css"),
          fixturePath("bridge/change/sheets/page.css")}) {
        std::u16string text = toUtf16(fileText(sheet));
        ASSERT_FALSE(text.empty()) << sheet;
        std::optional<SentText> held;
        // Random edits, then values typed one after another.
        for (int step = 0; step < stepsPerSheet + typedPerSheet; ++step, ++steps) {
            if (step >= stepsPerSheet) {
                text = editor.typeValue(std::move(text));
            } else if (step > 0) {
                text = editor.edit(std::move(text));
            }
            const std::string utf8 = toUtf8(text);
            ++token;
            ASSERT_EQ(pages.whole.call(applyScript(utf8, true, token)), json(true));
            TextDelivery delivery =
                deliverOverride(held ? &*held : nullptr, OutgoingText{utf8}, true, token);
            ASSERT_EQ(pages.changed.call(delivery.script), json(true)) << delivery.script;
            held = std::move(delivery.sent);
            expectAlike(pages, "override", text, step, counts);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    EXPECT_GE(counts.inPlace, steps / 4) << "too few changes were made in place to test them";
    EXPECT_GE(counts.appended, typedPerSheet / 2) << "too few changes were appended to test them";
}

TEST(BridgeChangeTest, VirtualCopyChangesStyleThePageAsTheWholeCopyDoes) {
    TestHTTPServer server(fixturePath("bridge/change"));
    Pages pages;
    ASSERT_TRUE(loadBoth(pages, server.url("/change.html")));
    const auto sources = pages.whole.call("window.__quarnet.sources()");
    ASSERT_TRUE(sources && sources->is_array());
    std::string key;
    for (const json& source : *sources) {
        if (source.value("name", "").ends_with("/sheets/page.css")) {
            key = source.value("key", "");
        }
    }
    ASSERT_FALSE(key.empty());
    // The copy's relative addresses resolve against the sheet; the pages must fetch its text
    // first, as the editor's copy is opened from it.
    for (BridgePage* page : {&pages.whole, &pages.changed}) {
        ASSERT_TRUE(page->callAsync("return (await window.__quarnet.source(key)).text ?? null;",
                                    {{"key", key}}));
    }

    Editor editor(1502);
    std::int64_t token = 0;
    ChangeCounts counts;
    std::u16string text = toUtf16(fileText(fixturePath("bridge/change/sheets/page.css")));
    std::optional<SentText> held;
    for (int step = 0; step < stepsPerSheet; ++step) {
        if (step > 0) {
            text = editor.edit(std::move(text));
        }
        const std::string utf8 = toUtf8(text);
        ++token;
        ASSERT_EQ(pages.whole.call(setVirtualScript(key, utf8, token)), json(true));
        TextDelivery delivery =
            deliverVirtual(held ? &*held : nullptr, key, OutgoingText{utf8}, token);
        ASSERT_EQ(pages.changed.call(delivery.script), json(true)) << delivery.script;
        held = std::move(delivery.sent);
        // The copy's text is rebased, so its lag shows against the whole page's copy.
        const auto wholeText = pages.whole.call(heldTextScript("virtual"));
        expectAlike(pages, "virtual", toUtf16(wholeText ? wholeText->get<std::string>() : ""), step,
                    counts);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GE(counts.inPlace, stepsPerSheet / 4)
        << "too few changes were made in place to test them";
}

// The override's changes the engine restyles selectively: declarations given new values wait
// in a sheet appended after the override until the page settles them into their rules.
class AppendedChanges {
public:
    explicit AppendedChanges(BridgePage& page) : page(page) {}

    // Sends the text as the application does; true when the page took it.
    bool send(const std::string& css) {
        TextDelivery delivery =
            deliverOverride(held ? &*held : nullptr, OutgoingText{css}, true, ++token);
        held = std::move(delivery.sent);
        return page.call(delivery.script) == json(true);
    }
    int appendedSheets() {
        const auto count =
            page.call("document.querySelectorAll('style[data-quarnet-ui=appended]').length");
        return count && count->is_number_integer() ? count->get<int>() : -1;
    }

private:
    BridgePage& page;
    std::optional<SentText> held;
    std::int64_t token = 0;
};

std::string winnerOf(const json& report, const std::string& property) {
    const json matches = report.value("matches", json::array());
    const json index = report.value("winners", json::object()).value(property, json());
    return index.is_number_unsigned() && index.get<std::size_t>() < matches.size()
               ? matches[index.get<std::size_t>()].value("origin", "") + " " +
                     matches[index.get<std::size_t>()].value("selector", "")
               : "none";
}

TEST(BridgeChangeTest, AppendedDeclarationsStyleThePageAndItsReportsUntilTheySettle) {
    TestHTTPServer server(fixturePath("bridge/change"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/change.html")));
    AppendedChanges changes(page);
    ASSERT_TRUE(
        changes.send(".badge { color: rgb(9, 8, 7) }\n.card__title { color: rgb(1, 1, 1) }\n"));

    // A value changed and a declaration added: appended, and the report reads them.
    ASSERT_TRUE(changes.send(".badge { color: rgb(2, 2, 2); background-color: rgb(4, 5, 6) }\n"
                             ".card__title { color: rgb(1, 1, 1) }\n"));
    EXPECT_EQ(changes.appendedSheets(), 1);
    EXPECT_EQ(page.computedStyle(".badge", "color"), "rgb(2, 2, 2)");
    EXPECT_EQ(page.computedStyle(".badge", "background-color"), "rgb(4, 5, 6)");
    const auto report = page.select(".badge");
    ASSERT_TRUE(report);
    EXPECT_EQ(winnerOf(*report, "background-color"), "override .badge");
    EXPECT_EQ(winnerOf(*report, "color"), "override .badge");

    // Taking a declaration away cannot be appended: the waiting ones go into their rules and
    // the change is made in the rule.
    ASSERT_TRUE(
        changes.send(".badge { color: rgb(3, 3, 3) }\n.card__title { color: rgb(1, 1, 1) }\n"));
    EXPECT_EQ(changes.appendedSheets(), 0);
    EXPECT_EQ(page.computedStyle(".badge", "color"), "rgb(3, 3, 3)");
    EXPECT_NE(page.computedStyle(".badge", "background-color"), "rgb(4, 5, 6)");
}

// An appended declaration keeps its place in the cascade: a later rule that may win over it (it
// declares the property, ranks the same and matches one of its elements) is copied after it;
// one that cannot be copied exactly keeps the change in the rule; and an element that comes to
// match another rule settles what was appended.
TEST(BridgeChangeTest, AppendedDeclarationsKeepTheirPlaceInTheCascade) {
    TestHTTPServer server(fixturePath("bridge/change"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/change.html")));
    AppendedChanges changes(page);
    const auto css = [](int shade) {
        const std::string value = std::to_string(shade);
        return ".badge { color: rgb(" + value + ", " + value + ", " + value +
               ") }\n"
               ".card__title { color: rgb(1, 1, 1) }\n"
               "span.badge:hover { color: rgb(5, 5, 5) }\n.later { color: rgb(7, 7, 7) }\n"
               "@media all { .late { color: rgb(6, 6, 6) } }\n";
    };
    const auto badge = [&] { return page.computedStyle(".badge", "color"); };
    const auto classes = [&](const std::string& change) {
        return page.callInPage("document.querySelector('.badge').classList." + change + ", 1")
            .has_value();
    };
    const auto settled = [&] {
        return page.waitForPage(
            "document.querySelectorAll('style[data-quarnet-ui=appended]').length === 0");
    };
    ASSERT_TRUE(changes.send(css(9)));
    // "span.badge:hover" outranks ".badge" wherever it stands, and ".later" matches no badge.
    ASSERT_TRUE(changes.send(css(2)));
    EXPECT_EQ(changes.appendedSheets(), 1);
    EXPECT_EQ(badge(), "rgb(2, 2, 2)");

    // The badge comes to match ".later", of the same rank and after it.
    ASSERT_TRUE(classes("add('later')"));
    EXPECT_TRUE(settled());
    EXPECT_EQ(badge(), "rgb(7, 7, 7)");
    ASSERT_TRUE(changes.send(css(3)));
    EXPECT_EQ(changes.appendedSheets(), 1) << "with a copy of .later after the change";
    EXPECT_EQ(badge(), "rgb(7, 7, 7)");

    // A rule inside @media that may win is not copied: the change goes into the rule.
    ASSERT_TRUE(classes("add('late')"));
    EXPECT_TRUE(settled());
    EXPECT_EQ(badge(), "rgb(6, 6, 6)");
    ASSERT_TRUE(changes.send(css(4)));
    EXPECT_EQ(changes.appendedSheets(), 0);
    EXPECT_EQ(badge(), "rgb(6, 6, 6)");
    ASSERT_TRUE(classes("remove('later', 'late')"));
    EXPECT_EQ(badge(), "rgb(4, 4, 4)");
}

// Changes that an appended sheet cannot make exactly go into the rule, and style the page as the
// whole text does.
struct RefusedCase {
    const char* name;
    std::string before;
    std::string after;
    // Run in the page before the change.
    std::string setUp;
};

void PrintTo(const RefusedCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RefusedAppendTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAppendTest, GoesIntoTheRule) {
    TestHTTPServer server(fixturePath("bridge/change"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/change.html")));
    AppendedChanges changes(page);
    ASSERT_TRUE(changes.send(GetParam().before));
    if (!GetParam().setUp.empty()) {
        ASSERT_TRUE(page.callInPage(GetParam().setUp + ", 1"));
    }
    ASSERT_TRUE(changes.send(GetParam().after));
    EXPECT_EQ(changes.appendedSheets(), 0);

    BridgePage whole;
    ASSERT_TRUE(whole.load(server.url("/change.html")));
    ASSERT_EQ(whole.call(applyScript(GetParam().after, true, 1)), json(true));
    if (!GetParam().setUp.empty()) {
        ASSERT_TRUE(whole.callInPage(GetParam().setUp + ", 1"));
    }
    // A page sheet added after the override has it moved behind that sheet at the next frame.
    for (const char* property : {"color", "margin-top", "margin-left"}) {
        EXPECT_TRUE(runUntil([&] {
            return page.computedStyle(".badge", property) ==
                   whole.computedStyle(".badge", property);
        })) << property
            << ": " << page.computedStyle(".badge", property) << " against "
            << whole.computedStyle(".badge", property);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Appending, RefusedAppendTest,
    ::testing::Values(
        RefusedCase{"APriorityLowered", ".badge { color: rgb(1, 1, 1) !important }\n",
                    ".badge { color: rgb(2, 2, 2) }\n", ""},
        RefusedCase{"AShorthandWithVar", ".badge { --m: 3px; margin: var(--m) 1px }\n",
                    ".badge { --m: 3px; margin: var(--m) 2px }\n", ""},
        RefusedCase{"APageSheetAfterTheOverride", ".badge { color: rgb(1, 1, 1) }\n",
                    ".badge { color: rgb(2, 2, 2) }\n",
                    "document.body.appendChild(Object.assign(document.createElement('style'), "
                    "{ textContent: '.badge { color: rgb(9, 9, 9) }' }))"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A change made against a text the page does not hold (its document started afresh) is
// answered "stale" and changes nothing; the whole text then applies as ever.
TEST(BridgeChangeTest, AChangeAgainstAnotherTextIsStale) {
    TestHTTPServer server(fixturePath("bridge/change"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/change.html")));
    const std::string css = ".badge { color: rgb(9, 8, 7) }";
    const TextDelivery first = deliverOverride(nullptr, OutgoingText{css}, true, 1);
    ASSERT_EQ(page.call(first.script), json(true));
    const TextDelivery edit =
        deliverOverride(&first.sent, OutgoingText{".badge { color: rgb(1, 1, 1) }"}, true, 2);
    ASSERT_TRUE(edit.change);

    ASSERT_TRUE(page.load(server.url("/change.html")));
    EXPECT_EQ(page.call(edit.script), json("stale"));
    EXPECT_NE(page.computedStyle(".badge", "color"), "rgb(1, 1, 1)");
    ASSERT_EQ(page.call(first.script), json(true));
    EXPECT_EQ(page.call(edit.script), json(true));
    EXPECT_EQ(page.computedStyle(".badge", "color"), "rgb(1, 1, 1)");
    EXPECT_EQ(page.call(edit.script), json("stale")) << "a change is made against one text only";
}

} // namespace
} // namespace quarnet::testing
