/*
 * Maps each kind of read failure to one localized sentence, and falls back on the description
 * carried by the failure itself when there is no wording for it here.
 */
#include "app/model/FileProblemText.hpp"

#include "localization/CSSLocalization.hpp"

namespace quarnet {

std::string fileFailureText(const FileFailure& failure) {
    switch (failure.problem) {
    case FileProblem::missing:
        return L("ファイルが見つかりません。");
    case FileProblem::danglingLink:
        return L("シンボリックリンクの先にファイルがありません。");
    case FileProblem::linkLoop:
        return L("シンボリックリンクが循環しているため開けません。");
    case FileProblem::notPermitted:
        return L("このファイルを読む権限がありません。");
    case FileProblem::directory:
        return L("フォルダは開けません。ファイルを選んでください。");
    case FileProblem::fifo:
        return L("名前付きパイプ（FIFO）は開けません。通常のファイルを選んでください。");
    case FileProblem::socket:
        return L("ソケットは開けません。通常のファイルを選んでください。");
    case FileProblem::device:
        return L("デバイスファイルは開けません。通常のファイルを選んでください。");
    case FileProblem::otherKind:
        return L("通常のファイルではないため開けません。");
    case FileProblem::cancelled:
        return L("読み込みを中止しました。");
    // Leaves the switch for the shared return below, which passes the description on as it is,
    // without going through L.
    case FileProblem::systemError:
        break;
    }
    return failure.description;
}

} // namespace quarnet
