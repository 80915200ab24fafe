#pragma once

// Why a page did not load, in the user's words. The engine's own messages are English and
// technical; these say what happened and what the user can do.

#include <string>

namespace quarnet {

enum class LoadFailure {
    connectionRefused,
    hostNotFound,
    unreachable,
    certificate,
    timedOut,
    blockedPort,
    other,
};

// The reason shown after the address; `detail` is the engine's message, kept for failures
// with no words of their own.
[[nodiscard]] std::string loadFailureReason(LoadFailure failure, const std::string& detail);

// The whole notice: the address and the reason.
[[nodiscard]] std::string loadFailureText(const std::string& address, LoadFailure failure,
                                          const std::string& detail);

} // namespace quarnet
