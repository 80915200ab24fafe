#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quarnet {

// The per-user key of the local-page tokens: random bytes kept in the data folder, so a
// folder's token is the same in every run of the same user, yet nobody who only knows or
// guesses the folder's path can compute it.
inline constexpr std::size_t localPageSecretLength = 32;

// The secret stored in `file`. When there is none, or what is there is not a secret of ours,
// a new one is written (mode 0600) under a temporary name and moved into place in one step;
// a secret another process put there first wins, so concurrent first runs agree. None when
// the file can neither be read nor written.
[[nodiscard]] std::optional<std::string> loadLocalPageSecret(const std::filesystem::path& file);

// localPageSecretLength bytes from the system's cryptographic random source.
[[nodiscard]] std::string randomSecret();

} // namespace quarnet
