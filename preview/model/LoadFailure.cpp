/*
 * Turns a failure kind into a localized sentence, and puts the address before it for the whole
 * notice.
 */
#include "preview/model/LoadFailure.hpp"

#include "localization/CSSLocalization.hpp"

namespace quarnet {

std::string loadFailureReason(LoadFailure failure, const std::string& detail) {
    switch (failure) {
    case LoadFailure::connectionRefused:
        return L("接続を拒否されました（サーバーが動いていないか、ポートが閉じています）");
    case LoadFailure::hostNotFound:
        return L("ホストが見つかりません（アドレスを確かめてください）");
    case LoadFailure::unreachable:
        return L("ネットワークに接続できません");
    case LoadFailure::certificate:
        return L("サーバーの証明書を信頼できません");
    case LoadFailure::timedOut:
        return L("サーバーが応答しません");
    case LoadFailure::blockedPort:
        return L("このポートへの接続は WebKit が許可していません");
    // This kind has no fixed sentence, so it leaves the switch for the generic one that carries
    // the engine's message.
    case LoadFailure::other:
        break;
    }
    return L("ネットワークエラー（%@）", detail);
}

std::string loadFailureText(const std::string& address, LoadFailure failure,
                            const std::string& detail) {
    // The named kinds ignore detail, so it reaches the notice through the generic sentence alone.
    return L("「%@」を開けませんでした: %@", address, loadFailureReason(failure, detail));
}

} // namespace quarnet
