/*
 * Builds one localized status string by appending optional segments to a base that depends on
 * whether a virtual copy is open; it reads only its arguments and keeps no state.
 */
#include "preview/model/SourceInfo.hpp"

#include "localization/CSSLocalization.hpp"

namespace quarnet {

std::string sourceInfoLine(std::size_t matchCount, std::int64_t blocked,
                           const std::optional<VirtualCopyInfo>& virtualCopy, bool hasInlineStyle) {
    const std::string blockedText = std::to_string(blocked);
    std::string line;
    if (virtualCopy) {
        line = L("仮想コピー: %@", virtualCopy->name);
        if (virtualCopy->line) {
            line += L(" • %@ 行付近", std::to_string(*virtualCopy->line));
        }
        line += L(" • 元ファイルは変更しません");
        if (blocked >= 1) {
            line += L(" • 取得不可 %@ 件", blockedText);
        }
    } else {
        line = L("一致ルール %@ 件", std::to_string(matchCount));
        // Zero or less counts as nothing blocked: 0 gives the hint about editing by virtual copy,
        // while 2 gives the restriction notice with that number.
        if (blocked < 1) {
            line += L(" • ファイル全体の仮想コピーで編集できます。");
        } else {
            line += L(" • 外部 CSS %@ 件はアクセス制限でルールを取得できません。計算済み値と追加 "
                      "CSS は利用できます。",
                      blockedText);
        }
    }
    if (hasInlineStyle) {
        line += L(" • style 属性の直接指定あり（優先度に注意）");
    }
    return line;
}

} // namespace quarnet
