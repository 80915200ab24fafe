// The page's stylesheets as the user chooses among them: the list asked of the page, the
// sources popup and the searchable picker, each choice leading to a virtual copy.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "preview/PageAddress.hpp"
#include "preview/TrackedCallback.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "stylesheets/CSSSourcePicker.hpp"

#include <glibmm/main.h>
#include <gtkmm/applicationwindow.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

namespace quarnet {

namespace {

// The picker calls its completion from its own signal handlers, so it is ended once they
// have returned.
void endLater(std::unique_ptr<CSSSourcePicker> picker) {
    if (!picker) {
        return;
    }
    Glib::signal_idle().connect_once([closing = std::shared_ptr<CSSSourcePicker>(
                                          std::move(picker))]() mutable { closing.reset(); });
}

} // namespace

void AppDelegate::refreshSources() {
    // eval drops the answer for another view, a navigation started since, or a controller
    // that is gone.
    eval(sourcesScript(), [this](const ScriptResult& result) {
        if (!result.value) {
            return;
        }
        if (auto records = parseSourceRecords(*result.value)) {
            showSheetAddresses(*records);
            sourceRecords = std::move(*records);
        }
    });
}

void AppDelegate::pickSource() {
    // Item 0 is the "CSS ファイルを仮想編集…" prompt.
    const std::optional<std::size_t> item = sources ? sources->selectedIndex() : std::nullopt;
    if (!item || *item == 0 || *item - 1 >= sourceRecords.size()) {
        return;
    }
    const SourceRecord& record = sourceRecords[*item - 1];
    if (record.adopted) {
        // Readable in the page, but with no text a copy could start from.
        setStatus(L("スクリプトが作ったスタイルシートで元のテキストがないため、参照のみです。"
                    "コンポーネントの ::part() かカスタムプロパティで変更できます。"));
        return;
    }
    if (!record.readable) {
        setStatus(L("この CSS はアクセス制限で取得できません。追加 CSS を利用してください。"));
        return;
    }
    if (const auto opening = VirtualRecord::from(record)) {
        openVirtual(*opening, VirtualLoad::cacheFirst, VirtualTrigger::user);
    }
}

void AppDelegate::showCSSPicker() {
    if (cssPicker) {
        cssPicker->present();
        return;
    }
    if (!window) {
        return;
    }
    cssPicker = std::make_unique<CSSSourcePicker>(sourceRecords, *window);
    // Tab commands wait while the picker is open; the guard goes with the completion.
    auto guard = std::make_shared<DialogGuard>(*this);
    TrackedCallback<void(std::optional<SourceRecord>)> completion(
        *this,
        [this, generation = navigationGeneration, guard](std::optional<SourceRecord> record) {
            endLater(std::move(cssPicker));
            showEditor();
            if (code) {
                code->grabFocus();
            }
            if (!record) {
                return;
            }
            if (generation != navigationGeneration) {
                setStatus(L("ページが切り替わりました。CSS ファイルを選び直してください。"));
                return;
            }
            if (!record->readable) {
                setStatus(L("この CSS は取得できません。追加 CSS を利用してください。"));
                return;
            }
            if (const auto opening = VirtualRecord::from(*record)) {
                openVirtual(*opening, VirtualLoad::cacheFirst, VirtualTrigger::user);
            }
        });
    cssPicker->finish = [completion = std::move(completion)](std::optional<SourceRecord> record) {
        completion(std::move(record));
    };
    cssPicker->present();
}

} // namespace quarnet
