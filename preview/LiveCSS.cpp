#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/DeclarationMarks.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/DeclarationCheck.hpp"
#include "preview/model/JsString.hpp"
#include "preview/model/JsonValues.hpp"
#include "preview/model/SentTexts.hpp"
#include "tabs/PreviewTab.hpp"

#include <gtkmm/checkbutton.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace quarnet {

namespace {

// The answer of a page that no longer holds the text a change was made against: its document
// started afresh before its readiness report arrived.
bool isStale(const ScriptResult& result) {
    return result.value == nlohmann::json("stale");
}

// Unless a later delivery already took over from the stale one, the page gets every text whole
// again.
void resendWhole(AppDelegate& controller, std::int64_t token) {
    if (controller.activeTab && controller.activeTab->sentTexts.holds(token)) {
        controller.activeTab->sentTexts.forget();
        controller.applyCSS();
    }
}

} // namespace

void AppDelegate::applyCSS() {
    pending.cancel();
    refreshBraceWarning();
    cacheDocument();
    const std::string text = editorText();
    // The editor keeps its text as UTF-16 too, and its reading of it.
    static const CSSRuleTable noRules;
    const CSSRuleTable& rules = code ? code->ruleTable() : noRules;
    const bool braceError = code && code->braceError();

    // The page holds what this tab sent it before: only the change travels. The editor's own
    // reading of its text serves as the reading of the text sent.
    SentTexts& sentTexts = activeTab->sentTexts;
    const auto fromEditor = [&](std::string_view utf8) {
        return OutgoingText{utf8, code ? &code->text16() : nullptr, code ? &rules : nullptr};
    };

    if (tabState().activeSource) {
        const std::string key = *tabState().activeSource;
        TextDelivery delivery = deliverVirtual(sentTexts.virtualCopy(key), key, fromEditor(text),
                                               sentTexts.nextToken());
        const std::int64_t token = delivery.sent.token;
        sentTexts.virtuals[key] = std::move(delivery.sent);
        eval(delivery.script, [this, token](const ScriptResult& result) {
            if (isStale(result)) {
                resendWhole(*this, token);
            } else if (result.value != nlohmann::json(true)) {
                setStatus(L("サイトの制限で仮想 CSS を反映できません。元の CSS を維持します。"));
            }
        });
    }
    const OutgoingText overrideText = tabState().activeSource ? OutgoingText{tabState().overrideCSS}
                                                              : fromEditor(tabState().overrideCSS);
    TextDelivery delivery =
        deliverOverride(sentTexts.override ? &*sentTexts.override : nullptr, overrideText,
                        tabState().enabled, sentTexts.nextToken());
    const std::int64_t token = delivery.sent.token;
    sentTexts.override = std::move(delivery.sent);
    eval(delivery.script, [this, sent = tabState().overrideCSS, token](const ScriptResult& result) {
        if (isStale(result)) {
            resendWhole(*this, token);
        } else if (result.value == nlohmann::json(false)) {
            setStatus(
                L("サイトの CSP 等により追加 CSS を反映できません。コードは保持しています。"));
        } else if (result.value == nlohmann::json(true) &&
                   sent.find("@import") != std::string::npos) {
            // A page that blocks inline styles gets the CSS as an adopted stylesheet, which
            // cannot hold @import rules; the rest applies, and the user should know why
            // the imported rules do not.
            eval(overrideImportsDroppedScript(), [this, sent](const ScriptResult& dropped) {
                if (dropped.value == nlohmann::json(true) && tabState().overrideCSS == sent) {
                    setStatus(L("このページの CSP により、追加 CSS の @import は反映されません。"));
                }
            });
        }
    });
    eval(pickScript(isEditMode(), previewViews.spacing && previewViews.spacing->get_active(),
                    Refresh::yes));

    if (activeTab->recovering) {
        // Until the user goes on, the status says why the page was loaded again.
        setStatus(L("ページの表示プロセスが終了したため、ページを読み込み直しました。"));
    } else if (braceError) {
        setStatus(L("CSS の { } を確認してください（一部は反映されない場合があります）"));
    } else if (tabState().enabled) {
        setStatus(L("ローカル反映中 • 元サイトには保存しません"));
    } else {
        setStatus(L("変更前を表示中 • CSS は保持されています"));
    }
    refreshNavigator();
    refreshFields();
    refreshFormatOffer();
    persistPreviewWorkspace();
    scheduleChangesRefresh();

    if (!code) {
        return;
    }
    // A count for a text whose braces are open says nothing about what the editor shows, and
    // the brace warning stays in the status line; the page is not asked.
    if (braceError) {
        code->marks().clear();
        return;
    }
    auto judged =
        std::make_shared<const DeclarationsToJudge>(declarationsToJudge(rules, editorText16()));
    if (judged->pairs.empty()) {
        code->marks().clear();
        return;
    }
    eval(unsupportedDeclarationsScript(judged->pairs), [this, sent = text,
                                                        judged](const ScriptResult& result) {
        // An answer for a text the user has typed past says nothing about what the editor
        // shows; the next application asks again.
        if (editorText() != sent || !result.value) {
            return;
        }
        const auto unsupported = unsupportedDeclarations(*result.value, *judged, editorText16());
        code->marks().show(unsupported);
        if (!unsupported.empty()) {
            setStatus(L("WebKit 未対応または無効な宣言 %@ 件 • コードは保持しています",
                        static_cast<std::int64_t>(unsupported.size())));
        }
    });
}

void AppDelegate::persistDraft() {
    persistPreviewWorkspace();
}

} // namespace quarnet
