#pragma once

// What a tab changed, stylesheet by stylesheet, and the patch that carries it to the user's
// own source: one git-style file section per changed stylesheet file (its path inside the
// site), the override CSS as a new file, and comments for what no file holds (an inline
// block, a copy whose starting text is unknown).

#include "tabs/model/PreviewTabState.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

enum class ChangeKind {
    // The tab's override CSS: a new file.
    overrideCSS,
    // A copy of a stylesheet file of the page.
    file,
    // A copy of a stylesheet no file holds (an inline <style> block).
    block,
};

// What a copy's changes are measured against.
enum class BaseOrigin {
    // The text the copy started from, kept with it.
    kept,
    // None was kept (a workspace from before bases were kept): the page's text of now.
    currentPage,
    // Neither is known: the copy's changes cannot be shown.
    unknown,
    // The override CSS starts from nothing.
    none,
};

struct StylesheetChange {
    ChangeKind kind = ChangeKind::file;
    // The copy's source key; empty for the override CSS.
    std::string key;
    // What the user reads: a file's path, an inline block's label.
    std::string title;
    // A file's path inside the site ("/"-separated, relative); empty for a block.
    std::string path;
    // The page the stylesheet belongs to, as the user reads it: a web page's address, a local
    // page's path inside its folder; empty for the override CSS.
    std::string document;
    BaseOrigin origin = BaseOrigin::kept;
    std::optional<std::string> base;
    std::string text;
    // The unified diff from base to text: for a file its whole git section, for a block its
    // hunks only; empty when the base is unknown.
    std::string diff;

    bool operator==(const StylesheetChange&) const = default;
};

struct TabChanges {
    std::string tabID;
    // 1-based position in the tab strip.
    int number = 1;
    // The page as the user reads it.
    std::string page;
    // A page of a local folder (rather than of the web).
    bool local = false;
    std::vector<StylesheetChange> changes;

    bool operator==(const TabChanges&) const = default;
};

// The page's current text of the stylesheet with this key, when it is known.
using PageTextLookup = std::function<std::optional<std::string>(const std::string& key)>;

// The tab's changes: every copy whose text differs from its base, in key order, then the
// override CSS when it holds more than comments and blanks.
[[nodiscard]] TabChanges tabChanges(const PreviewTabState& state, int number,
                                    const PageTextLookup& pageText);

// What a copy is called in lists and messages: its file's path inside the site, or the label
// of a stylesheet no file holds.
[[nodiscard]] std::string stylesheetTitle(const std::string& key);

// Whether the override CSS holds anything but comments and blanks.
[[nodiscard]] bool holdsRules(std::string_view css);

// The file name the override CSS takes in a patch: the name of the file it is bound to, or
// quarnet-override.css.
[[nodiscard]] std::string overrideFileName(const PreviewTabState& state);

// The patch of all these tabs; empty when none has a change. Applied with `git apply` or
// `patch -p1` in the site's folder, it turns each file into its copy byte for byte.
[[nodiscard]] std::string patchText(const std::vector<TabChanges>& tabs);

// A local page's stylesheet as its file holds it now, read from the tab's folder: the key's
// path inside the folder, never a file outside it. None for a web page, a stylesheet that is
// no file, or a file that is missing or not UTF-8.
[[nodiscard]] std::optional<std::string> localStylesheetText(const PreviewTabState& state,
                                                             const std::string& key);

} // namespace quarnet
