#pragma once

// Applying an exported patch the way users do, with `git apply` or `patch -p1` run in a site's
// folder. Header-only (GLib alone), for the unit tests of the patch and the controller tests.

#include "platform/GUniquePtr.hpp"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quarnet::testing {

struct PatchTool {
    std::string name;
    std::vector<std::string> arguments;
};

inline std::vector<PatchTool> patchTools() {
    return {{"git-apply", {"git", "apply"}}, {"patch-p1", {"patch", "-p1", "--batch", "-i"}}};
}

// Applies the patch file inside `folder`; none when the tool succeeded, else what it said.
inline std::optional<std::string> applyPatch(const PatchTool& tool,
                                             const std::filesystem::path& folder,
                                             const std::filesystem::path& patch) {
    std::vector<std::string> words = tool.arguments;
    words.push_back(patch.string());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // No repository above the folder may change what git applies where.
    GUniquePtr<char*> environment(g_get_environ());
    environment.reset(g_environ_setenv(environment.release(), "GIT_CEILING_DIRECTORIES",
                                       folder.parent_path().c_str(), TRUE));
    GUniquePtr<char> out;
    GUniquePtr<char> errors;
    GUniquePtr<GError> failure;
    int status = 0;
    if (!g_spawn_sync(folder.c_str(), argv.data(), environment.get(), G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, outPointer(out), outPointer(errors), &status, outPointer(failure))) {
        return std::string(failure ? failure->message : "could not start the tool");
    }
    if (!g_spawn_check_wait_status(status, nullptr)) {
        return std::string(out ? out.get() : "") + (errors ? errors.get() : "");
    }
    return std::nullopt;
}

inline std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// A line of the text as the patch writes it as a comment.
inline std::string commentLine(const std::string& text) {
    return "# " + text + "\n";
}

} // namespace quarnet::testing
