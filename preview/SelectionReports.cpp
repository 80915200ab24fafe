#include "app/App.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/ControlItems.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/JavaScriptValue.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "preview/PageAddress.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/MatchTitles.hpp"
#include "preview/model/SelectorText.hpp"
#include "preview/model/SourceInfo.hpp"
#include "preview/model/UnicodeText.hpp"
#include "tabs/PreviewTab.hpp"

#include <gtk/gtk.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// A report belongs to the document shown when both name the same address, or neither names
// one. Local pages are compared in the form the user sees, on both sides alike.
bool namesShownPage(const std::string& reportedPage, const char* viewURI) {
    const auto reported = comparablePageAddress(pageAddress(reportedPage));
    const auto shown =
        viewURI ? comparablePageAddress(pageAddress(viewURI)) : std::optional<std::string>();
    return reported == shown;
}

guint variantPosition(const std::string& variant) {
    const auto& items = previewVariantItems();
    for (std::size_t position = 0; position < items.size(); ++position) {
        if (items[position].value == variant) {
            return static_cast<guint>(position);
        }
    }
    // An unlisted variant leaves the picker with no choice instead of a wrong one. The index is
    // used directly as the drop-down position, so the picker has to be filled in the order of
    // previewVariantItems.
    return GTK_INVALID_LIST_POSITION;
}

std::optional<VirtualCopyInfo> virtualCopyInfo(const AppDelegate& controller) {
    if (!controller.tabState().activeSource) {
        return std::nullopt;
    }
    VirtualCopyInfo info{"CSS", std::nullopt};
    for (const SourceRecord& record : controller.sourceRecords) {
        if (record.key == controller.tabState().activeSource) {
            info.name = record.name.value_or("CSS");
            break;
        }
    }
    if (const auto rule = controller.targetRule()) {
        info.line = CSSDocument::selectorLine(controller.editorText16(), *rule);
    }
    return info;
}

} // namespace

void AppDelegate::didReceiveScriptMessage(WebKitUserContentManager* manager, JSCValue* message) {
    // Only the shown tab's committed document speaks; the bridge runs in the top frame only.
    if (!web || manager != webkit_web_view_get_user_content_manager(web) || !activeTab->committed) {
        return;
    }
    const auto body = toJson(message);
    if (!body) {
        return;
    }
    auto report = parseSelectionReport(*body);
    if (!report || !namesShownPage(report->page, webkit_web_view_get_uri(web))) {
        return;
    }
    showSheetAddresses(report->matches);
    showSheetAddresses(report->sources);
    // The page must still be the document that posted the report: its identifier is asked
    // of the bridge itself, which no page script can reach.
    const std::int64_t generation = navigationGeneration;
    eval(documentIDScript(),
         [this, generation, report = std::move(*report)](const ScriptResult& result) {
             if (generation != navigationGeneration || !activeTab->committed || !result.value ||
                 *result.value != nlohmann::json(report.documentID)) {
                 return;
             }
             if (lastPageReportDocument != report.documentID) {
                 lastPageReportDocument = report.documentID;
                 lastPageReport = 0;
             }
             if (report.serial) {
                 if (lastPageReport >= *report.serial) {
                     return;
                 }
                 lastPageReport = *report.serial;
             }
             receivePageMessage(report);
         });
}

void AppDelegate::receivePageMessage(const SelectionReport& report) {
    if (report.ready) {
        // A bridge that reports readiness holds no text yet, whatever was sent before.
        if (activeTab) {
            activeTab->sentTexts.forget();
        }
        applyCSS();
        askPageVocabulary();
        return;
    }
    if (!report.selector) {
        return;
    }
    const std::string& element = *report.selector;
    const std::string& variant = report.variant;
    const bool editMode = isEditMode();
    {
        const UpdatingScope filling(*this);
        if (element != tabState().element) {
            // Another element: whatever was located or pending for the last one is void.
            tabState().selector = element;
            showSelectorText(element);
            tabState().context.reset();
            forgetElementWork();
        } else if (variant != previewVariant && editMode) {
            // The user has just pinned another state; this report still shows the old one.
            return;
        }

        tabState().element = element;
        tabState().copySelector = report.copySelector;
        previewVariant = variant;
        if (editorViews.variantPicker) {
            editorViews.variantPicker->set_sensitive(editMode);
            selectSilently(*editorViews.variantPicker, variantPosition(variant));
        }

        computed = report.values;
        matched = report.matches;
        winners = report.winners;
        selectionShadow = report.shadow;
        reloadMatchTable();
        if (previewViews.breadcrumb) {
            previewViews.breadcrumb->set_text(report.breadcrumbs.value_or(element));
        }

        if (editorViews.matches) {
            editorViews.matches->setItems(
                numberedTitles(L("一致 CSS を選択 → ローカルで編集"), matched, matchPopupTitle));
        }

        sourceRecords = report.sources;
        if (sources) {
            sources->setItems(
                numberedTitles(L("CSS ファイルを仮想編集…"), sourceRecords, sourcePopupTitle));
        }

        ancestorRecords = report.ancestors;
        if (previewViews.ancestorPicker) {
            std::vector<std::string> titles;
            for (const AncestorRecord& ancestor : ancestorRecords) {
                titles.push_back(ancestorPopupTitle(ancestor));
            }
            const std::size_t count = titles.size();
            previewViews.ancestorPicker->setItems(std::move(titles));
            // The last item is the element itself.
            previewViews.ancestorPicker->selectIndex(
                count > 0 ? std::optional<std::size_t>(count - 1) : std::nullopt);
        }

        if (editorViews.sourceInfo) {
            editorViews.sourceInfo->set_text(sourceInfoLine(matched.size(), report.blocked,
                                                            virtualCopyInfo(*this),
                                                            !report.inlineStyle.empty()));
        }
    }

    if (report.revealVariant || (report.revealSelection && editMode)) {
        revealVariantRule(VirtualTrigger::automatic);
    }
    refreshFields();
    if (report.closedShadow) {
        setStatus(
            L("コンポーネントの内部は閉じた shadow root にあるため選択できません。ホスト要素を"
              "選択しました。"));
    }
    if (report.contextMenu) {
        showElementMenu(report);
    }
}

void AppDelegate::selectTyped() {
    if (updating || !editorViews.selector) {
        return;
    }
    const std::string text(trimWhiteSpace(std::string(editorViews.selector->get_text())));
    // The field shows the selector on one line; unchanged, it still names the rule as written.
    if (text == tabState().selector || fieldShowsSelector(text, tabState().selector)) {
        return;
    }
    forgetFieldEdits();
    tabState().context.reset();
    tabState().selector = text;
    refreshFields();
    eval(selectScript(text, UserAsked::yes));
}

} // namespace quarnet
