// What the tabs changed, taken out of the preview: the changes window lists it, copies it and
// saves it as a patch; a copy goes back to the text it started from, or onto its page's new
// text, as one step the copy's editor can undo.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/Dialogs.hpp"
#include "changes/ChangesWindow.hpp"
#include "changes/model/TextDiff.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/FileURL.hpp"

#include <glib.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/checkbutton.h>
#include <gtksourceview/gtksource.h>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// The page's own text of a stylesheet of the tab: as the document on screen gave it, or, for
// a local page, as its file holds it now.
PageTextLookup pageTextsOf(const PreviewTab& tab) {
    // The lookup holds the tab by reference, so it must not outlive that tab; collectChanges uses
    // it up within the same call.
    return [&tab](const std::string& key) -> std::optional<std::string> {
        if (const auto given = tab.pageSheetTexts.find(key); given != tab.pageSheetTexts.end()) {
            return given->second;
        }
        // Reached only for a stylesheet the document on screen has not given: a text in
        // pageSheetTexts wins over the file on disk.
        return localStylesheetText(tab.state, key);
    };
}

FileFilterSpec patchFilter() {
    return {L("パッチ"), {"text/x-patch", "text/x-diff"}, {"*.patch", "*.diff"}};
}

} // namespace

// Each result carries its tab's 1-based place among all tabs, not its place in the result. With
// the third tab active and the scope activeTab, the vector has one element, numbered 3.
// fillChanges depends on this to find the owner again.
std::vector<TabChanges> AppDelegate::collectChanges(ChangesScope scope) {
    std::vector<TabChanges> changes;
    if (!activeTab) {
        return changes;
    }
    // The editor's text is the open copy's or the override CSS's newest.
    cacheDocument();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        const PreviewTab& tab = *tabs[index];
        if (scope == ChangesScope::activeTab && &tab != activeTab) {
            continue;
        }
        changes.push_back(tabChanges(tab.state, static_cast<int>(index) + 1, pageTextsOf(tab)));
    }
    return changes;
}

// The window is made once and kept, since closing it only hides it. It is filled directly and
// before it is presented, because refreshChanges does nothing for a window that is not visible
// yet.
void AppDelegate::showChanges() {
    if (!window) {
        return;
    }
    if (!changesWindow) {
        ChangesWindow::Actions actions;
        actions.scopeChanged = sigc::mem_fun(*this, &AppDelegate::refreshChanges);
        actions.activated = sigc::mem_fun(*this, &AppDelegate::refreshChanges);
        actions.copy = sigc::mem_fun(*this, &AppDelegate::copyChange);
        actions.revert = sigc::mem_fun(*this, &AppDelegate::revertChange);
        actions.rebase = sigc::mem_fun(*this, &AppDelegate::rebaseChange);
        actions.copyPatch = sigc::mem_fun(*this, &AppDelegate::copyChangesPatch);
        actions.savePatch = sigc::mem_fun(*this, &AppDelegate::saveChangesPatch);
        changesWindow = std::make_unique<ChangesWindow>(*window, std::move(actions));
    }
    fillChanges();
    changesWindow->present();
}

// A hidden window is left stale on purpose: showChanges fills it again before it appears.
void AppDelegate::refreshChanges() {
    if (changesWindow && changesWindow->isVisible()) {
        fillChanges();
    }
}

void AppDelegate::fillChanges() {
    // This fill covers whatever a pending delayed refresh would have shown.
    changesRefresh.cancel();
    if (!changesWindow || !activeTab) {
        return;
    }
    if (code) {
        // Taken again at every fill, so a scheme changed in the editor reaches the diff view as
        // well.
        changesWindow->setStyleScheme(gtk_source_buffer_get_style_scheme(code->buffer()));
    }
    std::vector<ChangeEntry> entries;
    for (TabChanges& tab : collectChanges(changesScope())) {
        // Undoes the numbering of collectChanges: number 3 is tabs[2].
        const PreviewTab& owner = *tabs[static_cast<std::size_t>(tab.number - 1)];
        for (StylesheetChange& change : tab.changes) {
            ChangeEntry entry;
            entry.tabID = tab.tabID;
            entry.tabNumber = tab.number;
            entry.page = tab.page;
            // With all tabs listed, the entries of the other tabs can be looked at, but
            // rebaseChange works on the active tab alone and turns them down.
            entry.actionable = &owner == activeTab;
            // Only a kept base can fall behind the page. It does so when the page has since given
            // a text that differs from it; with no text given, nothing is flagged.
            if (const auto now = owner.pageSheetTexts.find(change.key);
                change.origin == BaseOrigin::kept && now != owner.pageSheetTexts.end()) {
                entry.upstreamChanged = now->second != change.base;
            }
            if (const auto conflicts = owner.rebaseConflicts.find(change.key);
                conflicts != owner.rebaseConflicts.end()) {
                entry.conflicts = conflicts->second;
            }
            // The move comes last, as the lookups above still read the change's key, origin and
            // base.
            entry.change = std::move(change);
            entries.push_back(std::move(entry));
        }
    }
    changesWindow->show(std::move(entries));
}

// A hidden window needs no timer. The delayed call goes through refreshChanges, which checks
// visibility again, as the window may be closed within the 300 ms.
void AppDelegate::scheduleChangesRefresh() {
    if (changesWindow && changesWindow->isVisible()) {
        // Typing applies every few keystrokes; the list follows once the typing rests.
        changesRefresh.schedule(std::chrono::milliseconds(300),
                                sigc::mem_fun(*this, &AppDelegate::refreshChanges));
    }
}

ChangesScope AppDelegate::changesScope() const {
    // Before the window has ever been made there is no switch to ask, and the active tab is the
    // scope.
    return changesWindow && changesWindow->allTabs() ? ChangesScope::allTabs
                                                     : ChangesScope::activeTab;
}

void AppDelegate::copyChangesPatch() {
    if (!window) {
        return;
    }
    // The changes are collected afresh rather than taken from the window's list, so the patch has
    // the newest text even while a delayed refresh is pending.
    window->get_clipboard()->set_text(patchText(collectChanges(changesScope())));
    setStatus(L("パッチをコピーしました"));
}

void AppDelegate::saveChangesPatch() {
    // The dialog sits over the changes window when that is open, else over the main window.
    Gtk::Window* parent =
        changesWindow && changesWindow->isVisible() ? &changesWindow->window() : window.get();
    if (!parent) {
        return;
    }
    FileChoice choice{FileChooserAction::save, L("パッチを保存…"), patchFilter(),
                      "quarnet-changes.patch", std::nullopt};
    // A local site's patch is applied in its folder.
    if (activeTab && activeTab->localRoot) {
        choice.folder = activeTab->localRoot;
    }
    // The scope is fixed when the dialog opens, but the texts are collected once a file is chosen.
    // A cancelled dialog gives no file and writes nothing.
    chooseFile(
        *this, *parent, choice,
        TrackedCallback<void(std::optional<std::filesystem::path>)>(
            *this, [this, scope = changesScope()](std::optional<std::filesystem::path> file) {
                if (file) {
                    writePatch(*file, patchText(collectChanges(scope)));
                }
            }));
}

void AppDelegate::writePatch(const std::filesystem::path& file, const std::string& patch) {
    const std::string name = fileDisplayName(file);
    GUniquePtr<GError> failure;
    // The consistent mode leaves either the old file or the complete new one after a crash, never
    // a mixture. The mode 0666 is narrowed by the user's umask.
    if (!g_file_set_contents_full(file.c_str(), patch.data(), static_cast<gssize>(patch.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0666, outPointer(failure))) {
        showError(L("パッチ「%@」を保存できませんでした", name), failure ? failure->message : "");
        return;
    }
    setStatus(L("パッチを保存しました: %@", name));
}

void AppDelegate::copyChange(const ChangeEntry& entry) {
    // An empty diff leaves the clipboard as it was.
    if (!window || entry.change.diff.empty()) {
        return;
    }
    window->get_clipboard()->set_text(entry.change.diff);
    setStatus(L("変更点をコピーしました: %@", entry.change.title));
}

// Brings a copy of the active tab into the editor and tells whether it is there. On false nothing
// has been touched, so callers can still back out. It reads activeTab unchecked: callers make sure
// of it first.
bool AppDelegate::showCopyInEditor(const std::string& key) {
    if (tabState().activeSource == key) {
        return true;
    }
    const auto draft = tabState().virtualCache.find(key);
    const char* shown = web ? webkit_web_view_get_uri(web) : nullptr;
    if (draft == tabState().virtualCache.end() || !activeTab->committed || !shown ||
        !sheetKeyBelongsTo(key, shown)) {
        return false;
    }
    // As opening the copy from the page does, minus the fetch: the draft is at hand.
    forgetElementWork();
    // The editor's present text is stored before another takes its place, or its latest edits
    // would be lost.
    cacheDocument();
    VirtualRecord record;
    record.key = key;
    for (const SourceRecord& source : sourceRecords) {
        if (source.key == key) {
            record.source = source.name;
        }
    }
    if (!record.source) {
        // The page's records may not list the stylesheet, in which case its key supplies the
        // title.
        record.source = stylesheetTitle(key);
    }
    showVirtualText(record, tabState().virtualCache.at(key));
    finishVirtualSelection(record, virtualCopyName(record));
    return true;
}

// Reverts in one of three ways: the override CSS is emptied, a copy of the page on screen is
// replaced in the editor and can be undone, and a copy of another page is rewritten in the cache
// after a confirmation. The tab ID check drops an entry listed before the user switched tabs.
void AppDelegate::revertChange(const ChangeEntry& entry) {
    if (!canRevert(entry) || !activeTab || entry.tabID != activeTab->state.id) {
        return;
    }
    const StylesheetChange& change = entry.change;
    if (change.kind == ChangeKind::overrideCSS) {
        // replaceCode acts on what the editor holds: with a copy still open, it would empty that
        // copy instead of the override CSS.
        if (tabState().activeSource) {
            showOverrides();
        }
        replaceCode("", Undo::record);
        setStatus(L("ローカル追加 CSS を空にしました"));
        refreshChanges();
        return;
    }
    if (!change.base) {
        return;
    }
    if (showCopyInEditor(change.key)) {
        // A base taken from the page's text of now is the copy's from here on.
        tabState().virtualBase[change.key] = *change.base;
        // Conflict excerpts describe a merge of the text that is now being dropped.
        activeTab->rebaseConflicts.erase(change.key);
        replaceCode(*change.base, Undo::record);
        setStatus(L("元の CSS に戻しました: %@", change.title));
        refreshChanges();
        return;
    }
    // The copy belongs to a page the tab has left: no editor holds it to undo the revert.
    Gtk::Window* parent =
        changesWindow && changesWindow->isVisible() ? &changesWindow->window() : window.get();
    if (!parent) {
        return;
    }
    // The change is captured by value, since the entry may be gone by the time the user answers.
    confirm(*this, *parent,
            {L("仮想コピーを元に戻しますか？"),
             L("このコピーのページは表示されていないため、元に戻すと取り消せません。"),
             L("元に戻す")},
            TrackedCallback<void()>(*this, [this, tabID = entry.tabID, change] {
                // The tab, the cache and the editor may have changed while the dialog was open. A
                // copy opened meanwhile is left alone, because the editor then holds its newest
                // text, not the cache.
                if (!activeTab || activeTab->state.id != tabID ||
                    !tabState().virtualCache.contains(change.key) ||
                    tabState().activeSource == change.key) {
                    return;
                }
                // Text and base become equal, so the copy no longer counts as changed. The
                // workspace is persisted here because this path does not go through the editor.
                tabState().virtualCache[change.key] = *change.base;
                tabState().virtualBase[change.key] = *change.base;
                persistPreviewWorkspace();
                setStatus(L("元の CSS に戻しました: %@", change.title));
                refreshChanges();
            }));
}

// Merges three texts: the old base, the user's copy and the page's new text. On success the copy
// keeps the user's edits on top of the new text, and the new text becomes its base, so later diffs
// show only those edits.
void AppDelegate::rebaseChange(const ChangeEntry& entry) {
    if (!entry.actionable || !activeTab || entry.tabID != activeTab->state.id ||
        entry.change.kind == ChangeKind::overrideCSS) {
        return;
    }
    PreviewTab& tab = *activeTab;
    const std::string& key = entry.change.key;
    const auto base = tab.state.virtualBase.find(key);
    const auto theirs = tab.pageSheetTexts.find(key);
    const auto copy = tab.state.virtualCache.find(key);
    // Nothing to do unless all three texts are known and the page's text has really moved away
    // from the base.
    if (base == tab.state.virtualBase.end() || theirs == tab.pageSheetTexts.end() ||
        copy == tab.state.virtualCache.end() || theirs->second == base->second) {
        return;
    }
    // For the open copy the editor is ahead of the cache, which may lack the last keystrokes.
    const std::string mine = tabState().activeSource == key ? editorText() : copy->second;
    const std::string newBase = theirs->second;
    const auto merged = mergeTexts(base->second, mine, newBase,
                                   {L("元の CSS"), L("編集中のコピー"), L("最新の CSS")});
    // No result at all leaves everything as it was; a result that is not clean is handled below
    // and leaves excerpts to look at.
    if (!merged) {
        setStatus(L("最新の CSS に合わせられませんでした: %@", entry.change.title));
        return;
    }
    if (!merged->clean) {
        // The copy stays as the user left it; the window shows where both sides changed.
        tab.rebaseConflicts[key] = conflictExcerpts(merged->text);
        setStatus(
            L("最新の CSS と同じ箇所が変更されているため合わせられません: %@", entry.change.title));
        refreshChanges();
        return;
    }
    // Asked before the base moves: a new base with the old text would make the page's own changes
    // look like the user's edits, reversed.
    if (!showCopyInEditor(key)) {
        return;
    }
    tab.state.virtualBase[key] = newBase;
    tab.rebaseConflicts.erase(key);
    replaceCode(merged->text, Undo::record);
    setStatus(L("最新の CSS に合わせました: %@", entry.change.title));
    refreshChanges();
}

} // namespace quarnet
