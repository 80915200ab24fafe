#include "changes/model/ChangeEntry.hpp"

#include "changes/model/TextDiff.hpp"
#include "localization/CSSLocalization.hpp"

#include <vector>

namespace quarnet {

namespace {

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

std::string kindText(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::overrideCSS:
        return L("ローカル追加 CSS（新しいファイル）");
    case ChangeKind::block:
        return L("ページ内 CSS（手で反映）");
    case ChangeKind::file:
        break;
    }
    return L("仮想コピー");
}

} // namespace

std::string changeSummary(const ChangeEntry& entry) {
    const StylesheetChange& change = entry.change;
    std::vector<std::string> parts{kindText(change.kind)};
    if (change.origin == BaseOrigin::unknown) {
        parts.push_back(L("元のテキストなし"));
    } else {
        const DiffCount count = countDiffLines(change.diff);
        parts.push_back("+" + std::to_string(count.added) + " −" + std::to_string(count.removed));
    }
    if (change.origin == BaseOrigin::currentPage) {
        parts.push_back(L("ページの現在の CSS と比較"));
    }
    if (entry.conflicts) {
        parts.push_back(L("競合あり"));
    } else if (entry.upstreamChanged) {
        parts.push_back(L("元の CSS が更新されています"));
    }
    return joined(parts, " • ");
}

std::string changeNote(const ChangeEntry& entry) {
    const StylesheetChange& change = entry.change;
    std::vector<std::string> notes;
    if (entry.conflicts) {
        notes.push_back(L("最新の CSS と同じ箇所が変更されているため合わせられませんでした。コ"
                          "ピーはそのままです。重なっている箇所:"));
    } else if (entry.upstreamChanged) {
        notes.push_back(L("元の CSS が更新されました。「最新の CSS に合わせる」で編集を新しい "
                          "CSS に移せます。"));
    }
    switch (change.origin) {
    case BaseOrigin::unknown:
        notes.push_back(L("元のテキストが分からないため差分を作れません。このタブでページを開く"
                          "と、ページの現在の CSS と比べられます。"));
        break;
    case BaseOrigin::currentPage:
        notes.push_back(L("元のテキストが保存されていないため、ページの現在の CSS と比べていま"
                          "す。"));
        break;
    case BaseOrigin::none:
        notes.push_back(L("新しいファイルとしてパッチに入ります。ページの <head> の最後で読み込"
                          "んでください。"));
        break;
    case BaseOrigin::kept:
        break;
    }
    if (change.kind == ChangeKind::block) {
        notes.push_back(L("ファイルのないスタイルシートのため、パッチにはコメントとして入ります。"
                          "手で反映してください。"));
    }
    if (!entry.actionable) {
        notes.push_back(L("このタブを表示すると、元に戻したり最新の CSS に合わせたりできます。"));
    }
    return joined(notes, "\n");
}

bool canRevert(const ChangeEntry& entry) {
    return entry.actionable && entry.change.origin != BaseOrigin::unknown;
}

std::string tabHeading(const ChangeEntry& entry) {
    return L("タブ %@: %@", entry.tabNumber, entry.page);
}

} // namespace quarnet
