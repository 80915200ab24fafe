/*
 * Runs the CSS model and the workspace coding against small known inputs and turns the results
 * into a text report. Each problem function answers an empty string when its expectation holds and
 * otherwise says what it found; `check` turns that answer into a CheckOutcome. `modelSelfChecks`
 * runs them in order and touches the disk only below the folder it is given. The outcomes then go
 * to `checkReport` for people to read and to `allHeld` for a single yes or no.
 */
#include "app/model/SelfTest.hpp"

#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"

#include <algorithm>
#include <functional>

namespace quarnet {

namespace {

// The checks depend on this exact text: two rules, the second inside @media, balanced braces even
// within the comment, and a first "red" that is the value of `color`. Changing it means changing
// what they expect.
constexpr const char16_t* sampleCSS = u"/* heading { } */\n"
                                      u"h1 { color: red; margin: 0 }\n"
                                      u"@media (min-width: 600px) {\n"
                                      u"  .card:hover { padding: 8px; }\n"
                                      u"}\n";

// Runs the function at once, so a lambda passed here may capture the caller's locals by reference.
CheckOutcome check(const std::string& what, const std::function<std::string()>& problem) {
    const std::string found = problem();
    return CheckOutcome{what, found.empty(), found};
}

std::string rulesProblem() {
    const std::vector<CSSRule> rules = CSSDocument(sampleCSS).allRules();
    if (rules.size() != 2) {
        return std::to_string(rules.size()) + " rules";
    }
    if (rules[0].selector != u"h1" || !rules[0].context.empty()) {
        return toUtf8(rules[0].selector);
    }
    // The context lists the at-rules around a rule, so this one has a single entry while the
    // top-level h1 above has none.
    if (rules[1].selector != u".card:hover" ||
        rules[1].context != std::vector<std::u16string>{u"@media (min-width: 600px)"}) {
        return toUtf8(rules[1].selector);
    }
    return {};
}

std::string bracesProblem() {
    if (CSSBraceEditing::issue(sampleCSS)) {
        return "sound braces reported";
    }
    const auto issue = CSSBraceEditing::issue(u"a { color: red;\nb { }\n");
    if (!issue || issue->kind != CSSBraceEditing::Issue::Kind::unclosed || issue->line != 1) {
        return "unclosed brace on line 1 not found";
    }
    return {};
}

std::string rewriteProblem() {
    const CSSInspector inspector(sampleCSS);
    const std::vector<CSSRule> rules = CSSDocument(sampleCSS).allRules();
    if (rules.empty()) {
        return "no rule";
    }
    const auto changed = inspector.changing(u"color", u"blue", rules[0]);
    // The expected text is built by hand: three units of "red" give way to four of "blue".
    // Comparing whole texts also catches any change to spacing, comments or the other rule.
    std::u16string expected = sampleCSS;
    const auto at = expected.find(u"red");
    expected.replace(at, 3, u"blue");
    if (!changed || *changed != expected) {
        return changed ? toUtf8(*changed) : "change refused";
    }
    return {};
}

std::string workspaceProblem(const std::filesystem::path& folder) {
    PreviewTabState first;
    first.location = PreviewLocation{"https://example.com/", std::nullopt};
    first.overrideCSS = toUtf8(sampleCSS);
    first.virtualCache = {{"https://example.com/site.css", "body { margin: 0 }"}};
    first.selectionStart = 17;
    PreviewTabState second;
    // The two tabs are filled in differently, so that mixing them up or dropping one of these
    // values shows in the comparison.
    second.editing = false;
    second.width = 2;
    const PreviewWorkspace workspace{{first, second}, second.id};

    const std::filesystem::path file = folder / "Preview" / "preview-tabs.json";
    if (const WriteResult written = writeFileAtomically(file, encodeWorkspace(workspace));
        !written.succeeded()) {
        return written.error;
    }
    const auto bytes = readWholeFile(file);
    if (!bytes) {
        return "written file unreadable";
    }
    // Decodes the bytes read from disk, not the encoded string, so the comparison covers the write
    // as well as the coding.
    const auto decoded = decodeWorkspace(*bytes);
    if (!decoded || *decoded != workspace) {
        return "read back differs";
    }
    // Half of the file is incomplete JSON, and the decoder has to refuse it rather than answer
    // part of a workspace.
    if (decodeWorkspace(bytes->substr(0, bytes->size() / 2))) {
        return "a cut file decoded";
    }
    return {};
}

} // namespace

std::vector<CheckOutcome> modelSelfChecks(const std::filesystem::path& folder) {
    return {
        check(L("CSS の規則を @media の文脈つきで読み取る"), rulesProblem),
        check(L("閉じていない { を行番号つきで見つける"), bracesProblem),
        check(L("宣言の値を 1 つだけ書き換え、ほかの文字は変えない"), rewriteProblem),
        check(L("ワークスペースを一時ファイルに保存して同じ内容を読み戻す"),
              [&] { return workspaceProblem(folder); }),
    };
}

std::string checkReport(const std::vector<CheckOutcome>& outcomes) {
    std::string report;
    for (const CheckOutcome& outcome : outcomes) {
        report += outcome.held
                      ? "✓ " + outcome.what
                      : "✗ " + outcome.what +
                            (outcome.detail.empty() ? std::string() : " — " + outcome.detail);
        report += '\n';
    }
    // The count picks the closing line. The failure text takes the total first and the failures
    // second: one failure among four checks passes "4", then "1".
    const auto failed = std::count_if(outcomes.begin(), outcomes.end(),
                                      [](const CheckOutcome& outcome) { return !outcome.held; });
    report += failed == 0
                  ? L("%@ 件のチェックがすべて成功しました", std::to_string(outcomes.size()))
                  : L("%@ 件中 %@ 件のチェックが失敗しました", std::to_string(outcomes.size()),
                      std::to_string(failed));
    report += '\n';
    return report;
}

// An empty list counts as not held; `std::all_of` alone would answer true for it.
bool allHeld(const std::vector<CheckOutcome>& outcomes) {
    return !outcomes.empty() &&
           std::all_of(outcomes.begin(), outcomes.end(),
                       [](const CheckOutcome& outcome) { return outcome.held; });
}

} // namespace quarnet
