#include "localization/CSSLocalization.hpp"

#include "QuarnetConfig.hpp"
#include "localization/Format.hpp"
#include "localization/LanguageChoice.hpp"
#include "localization/ResourcePaths.hpp"
#include "platform/GUniquePtr.hpp"

#include <clocale>
#include <cstring>
#include <glib.h>
#include <libintl.h>
#include <nlohmann/json.hpp>
#include <vector>

namespace quarnet::CSSLocalization {

namespace {

constexpr std::string_view bridgeMessagesMarker = "/* quarnet localized messages */";

std::vector<std::string> preferredLocaleNames() {
    std::vector<std::string> names;
    for (const char* const* name = g_get_language_names(); *name; ++name) {
        names.emplace_back(*name);
    }
    return names;
}

bool hasCatalogue(const std::filesystem::path& locales, const std::string& language) {
    std::error_code error;
    const auto catalogue =
        locales / language / "LC_MESSAGES" / (std::string(config::gettextDomain) + ".mo");
    return std::filesystem::is_regular_file(catalogue, error);
}

// glibc ignores LANGUAGE while the messages locale is "C"; C.UTF-8 is always present and
// honours it.
bool messagesLocaleIgnoresLanguage() {
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    return !messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0;
}

// Runs once, from the first lookup or from initialize(), whichever comes first.
std::string setUp() {
    const std::filesystem::path locales = localeDirectory();
    std::string chosenLanguage =
        chooseLanguage(preferredLocaleNames(), [&](const std::string& language) {
            return hasCatalogue(locales, language);
        });
    // The user's locale may not be generated on this machine: then setlocale fails and the
    // locale would stay "C", where gettext translates nothing.
    if (!std::setlocale(LC_ALL, "") || messagesLocaleIgnoresLanguage()) {
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    // The chosen language alone decides, whatever the locale is; GTK's own texts follow it.
    g_setenv("LANGUAGE", chosenLanguage.c_str(), TRUE);
    // No textdomain(): the default domain stays GTK's, so its own translations keep working.
    bindtextdomain(config::gettextDomain, locales.c_str());
    bind_textdomain_codeset(config::gettextDomain, "UTF-8");
    return chosenLanguage;
}

std::optional<std::string> readUTF8File(const std::filesystem::path& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        return std::nullopt;
    }
    const GUniquePtr<char> owner(contents);
    if (!g_utf8_validate_len(contents, length, nullptr)) {
        return std::nullopt;
    }
    return std::string(contents, length);
}

void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    for (std::size_t position = text.find(pattern); position != std::string::npos;
         position = text.find(pattern, position + replacement.size())) {
        text.replace(position, pattern.size(), replacement);
    }
}

std::optional<std::string> bridgeMessages() {
    const nlohmann::json messages = {
        {"marginBadge", L("外")},
        {"paddingBadge", L("内")},
        {"inline", L("ページ内 CSS")},
        {"missing", L("CSS ソースが見つかりません。ページを再選択してください。")},
        {"imported", L("@import 子ファイルは関連ルールの参照のみです。個別の仮想編集は未対応です。"
                       "親 CSS の @import 条件・layer を維持しています。")},
        {"unavailable",
         L("この stylesheet の元テキストは取得できません。追加 CSS を利用してください。")},
        {"failure", L("CSS の元テキストを取得できません: ")},
        {"adoptedReadOnly",
         L("スクリプトが作ったスタイルシートで元のテキストがないため、参照のみです。"
           "コンポーネントの ::part() かカスタムプロパティで変更できます。")},
    };
    try {
        return messages.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

void initialize() {
    static_cast<void>(language());
}

const std::string& language() {
    // A function-local static: initialised exactly once, thread-safely, even when the first
    // lookup happens while other globals are still being constructed.
    static const std::string chosenLanguage = setUp();
    return chosenLanguage;
}

std::string string(std::string_view key, std::span<const std::string> arguments) {
    initialize();
    // The empty msgid names the catalogue's header, and a key cut short at a NUL would be
    // another key: neither is looked up.
    if (key.empty() || key.find('\0') != std::string_view::npos) {
        return formatMessage(key, arguments);
    }
    const std::string keyText(key);
    return formatMessage(dgettext(config::gettextDomain, keyText.c_str()), arguments);
}

std::string bridgeSource() {
    std::optional<std::string> script = readUTF8File(resourceDirectory() / "Bridge.js");
    if (!script) {
        return {};
    }
    if (const std::optional<std::string> messages = bridgeMessages()) {
        replaceAll(*script, bridgeMessagesMarker, *messages);
    }
    return *script;
}

std::filesystem::path demoFolder() {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::absolute(resourceDirectory() / "demo", error);
    return error ? std::filesystem::path() : folder.lexically_normal();
}

std::optional<std::string> demoURL() {
    const std::filesystem::path demo = demoFolder();
    if (demo.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    for (const auto& candidate : {demo / language() / "Demo.html", demo / "Demo.html"}) {
        if (!std::filesystem::is_regular_file(candidate, error)) {
            continue;
        }
        gchar* uri = g_filename_to_uri(candidate.lexically_normal().c_str(), nullptr, nullptr);
        if (!uri) {
            continue;
        }
        const GUniquePtr<char> owner(uri);
        return std::string(uri);
    }
    return std::nullopt;
}

} // namespace quarnet::CSSLocalization
