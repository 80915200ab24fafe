#include "changes/model/ChangesCommand.hpp"

#include "changes/model/StylesheetChanges.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string_view>
#include <vector>

namespace quarnet {

namespace {

constexpr int unreadable = 2;

std::optional<int> tabNumber(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1) {
        return std::nullopt;
    }
    return number;
}

} // namespace

int printChanges(const std::filesystem::path& workspace, std::optional<int> tab, std::ostream& out,
                 std::ostream& errors) {
    const auto bytes = readWholeFile(workspace);
    if (!bytes) {
        errors << L("ワークスペースファイルを読み込めません: %@", workspace.string()) << '\n';
        return unreadable;
    }
    const auto decoded = decodeWorkspace(*bytes);
    if (!decoded) {
        errors << L("ワークスペースファイルの形式が正しくありません: %@", workspace.string())
               << '\n';
        return unreadable;
    }
    const std::vector<PreviewTabState> states = restorableTabs(*decoded);
    if (tab && *tab > static_cast<int>(states.size())) {
        errors << L("タブ %@ はありません（タブは %@ 個です）", *tab, states.size()) << '\n';
        return unreadable;
    }
    std::vector<TabChanges> changes;
    for (std::size_t index = 0; index < states.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        if (tab && *tab != number) {
            continue;
        }
        const PreviewTabState& state = states[index];
        changes.push_back(tabChanges(state, number, [&state](const std::string& key) {
            return localStylesheetText(state, key);
        }));
    }
    out << patchText(changes);
    out.flush();
    return out ? 0 : 1;
}

std::optional<int> runChangesCommand(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto asked = std::find(arguments.begin(), arguments.end(), "--print-changes");
    if (asked == arguments.end()) {
        return std::nullopt;
    }
    arguments.erase(asked);
    std::optional<int> tab;
    bool understood = true;
    for (std::size_t index = 0; index < arguments.size() && understood; ++index) {
        std::optional<std::string_view> value;
        if (arguments[index] == "--tab" && index + 1 < arguments.size()) {
            value = arguments[++index];
        } else if (arguments[index].starts_with("--tab=")) {
            value = arguments[index].substr(6);
        }
        tab = value ? tabNumber(*value) : std::nullopt;
        understood = tab.has_value();
    }
    if (!understood) {
        std::cerr << L("使い方: quarnet --print-changes [--tab 番号]") << '\n';
        return unreadable;
    }
    return printChanges(previewWorkspacePath(), tab, std::cout, std::cerr);
}

} // namespace quarnet
