// The Format command: the editor text rewritten as readable CSS.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSFormatting.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "stylesheets/model/VirtualRecord.hpp"

#include <gtkmm/infobar.h>

namespace quarnet {

void AppDelegate::formatCSS() {
    if (!code) {
        return;
    }
    if (const auto& source = tabState().activeSource) {
        // Shown formatted from now on, a fresh text of the page included.
        tabState().formatChoices[*source] = true;
    }
    if (editorViews.formatOffer) {
        editorViews.formatOffer->set_visible(false);
    }
    const CSSFormatting::Formatted formatted = CSSFormatting::format(code->text16());
    if (formatted.text == code->text16()) {
        persistPreviewWorkspace();
        setStatus(L("CSS はすでに整形されています。"));
        return;
    }
    // Where the caret was, in the formatted text.
    const TextRange selection = code->selection();
    const std::int64_t start = formatted.formattedPosition(selection.location);
    const TextRange caret{start, formatted.formattedPosition(selection.end()) - start};

    replaceCode(toUtf8(formatted.text), Undo::record);
    // Only white space changed, so the rule locator names the same rule as before; in a copy
    // the source line gives its line in the formatted text.
    const auto& source = tabState().activeSource;
    if (source && tabState().context && targetRule()) {
        VirtualRecord located{*source, std::nullopt, tabState().selector, *tabState().context,
                              tabState().occurrence};
        for (const SourceRecord& record : sourceRecords) {
            if (record.key == source) {
                located.source = record.name;
            }
        }
        finishVirtualSelection(located, virtualCopyName(located));
    } else if (const auto rule = targetRule()) {
        selectRuleInEditor(*rule, Reveal::yes);
    } else {
        setEditorSelection(caret, Reveal::yes);
    }
    setStatus(L("CSS を整形しました。取り消すと元の書式に戻ります。"));
}

} // namespace quarnet
