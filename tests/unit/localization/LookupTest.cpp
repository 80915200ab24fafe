/*
 * Tests L and CSSLocalization both in this process and in child processes of the same executable,
 * which are needed to try several languages. childReport starts the child with a variable that
 * makes childReported print one line of JSON and exit while static objects are still being
 * initialised. The parent finds that line by its prefix and compares its fields. Environment
 * variables point the code at temporary resource folders and at the built or an empty catalogue
 * folder.
 */
#include "LocalizationTestSupport.hpp"
#include "QuarnetConfig.hpp"
#include "localization/CSSLocalization.hpp"

#include <clocale>
#include <cstdlib>
#include <glib.h>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace quarnet {
namespace {

// Must match the marker that bridgeSource replaces, byte for byte.
constexpr const char* bridgeMarker = "/* quarnet localized messages */";
constexpr const char* reportVariable = "QUARNET_LOCALIZATION_REPORT";
// Marks the report among whatever else the child writes to standard output.
constexpr const char* reportPrefix = "quarnet-report:";

// Message names in the bridge object with their lookup keys. The number of entries is compared
// too, so a message added to the bridge must be added here.
const std::map<std::string, std::string> bridgeKeys = {
    {"marginBadge", "外"},
    {"paddingBadge", "内"},
    {"inline", "ページ内 CSS"},
    {"missing", "CSS ソースが見つかりません。ページを再選択してください。"},
    {"imported",
     "@import 子ファイルは関連ルールの参照のみです。個別の仮想編集は未対応です。親 CSS の "
     "@import 条件・layer を維持しています。"},
    {"unavailable", "この stylesheet の元テキストは取得できません。追加 CSS を利用してください。"},
    {"failure", "CSS の元テキストを取得できません: "},
    {"adoptedReadOnly", "スクリプトが作ったスタイルシートで元のテキストがないため、参照のみです。"
                        "コンポーネントの ::part() かカスタムプロパティで変更できます。"},
};

// A bridge script with the marker on lines of its own, so each substitution is one line.
const std::string bridgeScript = std::string("const first =\n") + bridgeMarker +
                                 "\n;\nconst second =\n" + bridgeMarker + "\n;\n";

// The substituted message objects of bridgeScript.
std::vector<nlohmann::json> bridgeMessages(const std::string& source) {
    std::vector<nlohmann::json> messages;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        // Relies on each object being written on one line that starts with a brace, which the line
        // breaks around the markers in bridgeScript provide.
        if (line.starts_with('{')) {
            messages.push_back(nlohmann::json::parse(line));
        }
    }
    return messages;
}

// Started as a lookup test's child (the language is chosen once per process), the program
// prints what it looked up and stops before any test runs.
[[maybe_unused]] const bool childReported = [] {
    // This runs during static initialisation, whose order across source files is not fixed, so the
    // code called below must not depend on another file's dynamically initialised globals.
    if (!std::getenv(reportVariable)) {
        return false;
    }
    const std::optional<std::string> demo = CSSLocalization::demoURL();
    const nlohmann::json report = {
        {"language", CSSLocalization::language()},
        {"saved", L("CSS を保存しました: %@", "a.css")},
        {"virtualCopy", L("仮想コピー: %@ • %@ 行付近 • 元ファイルは変更しません", "demo.css", 20)},
        {"untranslated", L("この文には訳がありません: %@", "x")},
        {"emptyKey", L("")},
        {"bridge", CSSLocalization::bridgeSource()},
        {"demo", demo ? nlohmann::json(*demo) : nlohmann::json()},
    };
    // dump() without indentation escapes the line breaks in the bridge script, so the report stays
    // on one line for the parent's getline.
    std::cout << reportPrefix << report.dump() << std::endl;
    std::exit(0);
}();

using Environment = std::vector<std::string>;

// Runs this program as a child in exactly the given environment and returns its report.
nlohmann::json childReport(const Environment& environment) {
    std::vector<std::string> variables = environment;
    // Has to be added before the pointers are collected: push_back may move the strings and leave
    // earlier pointers dangling.
    variables.push_back(std::string(reportVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    // The environment array must end with a null pointer, as argv does.
    envp.push_back(nullptr);
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {program.data(), nullptr};

    gchar* output = nullptr;
    gchar* errors = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // The given envp replaces the inherited environment, so the language settings of the machine
    // running the tests do not reach the child.
    const gboolean spawned = g_spawn_sync(nullptr, argv, envp.data(), G_SPAWN_DEFAULT, nullptr,
                                          nullptr, &output, &errors, &status, &error);
    // From here on both buffers are freed on every return; a null one is left alone.
    const std::unique_ptr<gchar, decltype(&g_free)> ownedOutput(output, &g_free);
    const std::unique_ptr<gchar, decltype(&g_free)> ownedErrors(errors, &g_free);
    if (!spawned) {
        ADD_FAILURE() << "cannot start the child: " << error->message;
        g_error_free(error);
        return {};
    }
    // Also fails when the child was ended by a signal. Reading goes on, so a report that was
    // written is still returned.
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << errors;
    std::istringstream lines(output ? output : "");
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(reportPrefix)) {
            return nlohmann::json::parse(line.substr(std::string_view(reportPrefix).size()));
        }
    }
    ADD_FAILURE() << "no report from the child; it wrote: " << output << errors;
    // This is a null JSON value, which the caller must check for with is_object before indexing.
    return {};
}

// Formatting starts only with an argument; until then even %% stays doubled.
TEST(Lookup, withoutArgumentsTextIsVerbatim) {
    EXPECT_EQ(L("100% ローカル %@ %%"), "100% ローカル %@ %%");
}

// These texts must stay out of the catalogues, because the test runs in whatever language this
// process has chosen.
TEST(Lookup, untranslatedKeyIsFormattedWithTextsAndCounts) {
    EXPECT_EQ(L("テスト %@ と %@", 20, std::string("x")), "テスト 20 と x");
    EXPECT_EQ(L("テスト %2$@ と %1$@", "a", 7u), "テスト 7 と a");
    EXPECT_EQ(CSSLocalization::string("テスト %@"), "テスト %@");
}

// In gettext the empty msgid names the catalogue header, which must not come out as a translation.
TEST(Lookup, emptyKeyIsEmpty) {
    EXPECT_EQ(L(""), "");
}

TEST(Lookup, languageIsFixedForTheProcess) {
    const std::string first = CSSLocalization::language();
    // Set only after the first call has fixed the language, so a second choice would show.
    const test::ScopedEnvironment language("LANGUAGE", "xx");
    EXPECT_EQ(CSSLocalization::language(), first);
}

TEST(BridgeSource, everyMarkerIsReplacedByTheLocalizedMessages) {
    const test::TemporaryDirectory resources;
    resources.write("Bridge.js", bridgeScript);
    // Declared after the folder, so the variable is restored before the folder is removed.
    const test::ScopedEnvironment directory("QUARNET_RESOURCE_DIR", resources.path().string());

    const std::string source = CSSLocalization::bridgeSource();
    EXPECT_EQ(source.find(bridgeMarker), std::string::npos);
    EXPECT_TRUE(source.starts_with("const first =\n{"));
    const std::vector<nlohmann::json> messages = bridgeMessages(source);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], messages[1]);
    // Together with the loop this rules out both missing and extra messages.
    EXPECT_EQ(messages[0].size(), bridgeKeys.size());
    for (const auto& [name, key] : bridgeKeys) {
        // value() gives an empty text for an absent name instead of throwing, so the failure names
        // the message.
        EXPECT_EQ(messages[0].value(name, ""), L(key)) << name;
    }
}

TEST(BridgeSource, missingOrNonUTF8ScriptGivesEmptyText) {
    const test::TemporaryDirectory resources;
    const test::ScopedEnvironment directory("QUARNET_RESOURCE_DIR", resources.path().string());
    EXPECT_EQ(CSSLocalization::bridgeSource(), "");
    // The byte 0xFF cannot occur in UTF-8.
    resources.write("Bridge.js", std::string("var x = '\xff';\n") + bridgeMarker);
    EXPECT_EQ(CSSLocalization::bridgeSource(), "");
}

TEST(DemoURL, isTheSamplePageWhenItExists) {
    const test::TemporaryDirectory resources;
    const test::ScopedEnvironment directory("QUARNET_RESOURCE_DIR", resources.path().string());
    EXPECT_EQ(CSSLocalization::demoURL(), std::nullopt);
    // There is no demo/en page here, so the plain page is expected whatever language the process
    // has. The earlier nullopt must not be remembered.
    resources.write("demo/Demo.html", "<!doctype html>");
    EXPECT_EQ(CSSLocalization::demoURL(),
              "file://" + (resources.path() / "demo/Demo.html").string());
}

struct LanguageEnvironment {
    const char* name;
    Environment environment;
    // When false, the child gets an empty catalogue folder.
    bool withCatalogues;
    std::string expectedLanguage;
};

void PrintTo(const LanguageEnvironment& example, std::ostream* stream) {
    *stream << example.name;
}

class ChildLookupTest : public testing::TestWithParam<LanguageEnvironment> {};

TEST_P(ChildLookupTest, looksUpInTheChosenLanguage) {
    const LanguageEnvironment& example = GetParam();
    const test::TemporaryDirectory resources;
    resources.write("Bridge.js", bridgeScript);
    resources.write("demo/Demo.html", "<!doctype html>");
    // A second page shows that the demo follows the language.
    resources.write("demo/en/Demo.html", "<!doctype html><html lang=en>");
    const test::TemporaryDirectory emptyLocales;

    Environment environment = example.environment;
    environment.push_back("QUARNET_RESOURCE_DIR=" + resources.path().string());
    // emptyLocales has to outlive the child, which reads the folder while it runs.
    environment.push_back(std::string("QUARNET_LOCALE_DIR=") + (example.withCatalogues
                                                                    ? config::buildLocale
                                                                    : emptyLocales.path().c_str()));
    const nlohmann::json report = childReport(environment);
    ASSERT_TRUE(report.is_object());

    EXPECT_EQ(report["language"], example.expectedLanguage);
    // Expected in both languages: a key without a translation is itself formatted.
    EXPECT_EQ(report["untranslated"], "この文には訳がありません: x");
    EXPECT_EQ(report["emptyKey"], "");
    const std::vector<nlohmann::json> bridge = bridgeMessages(report["bridge"]);
    ASSERT_EQ(bridge.size(), 2u);
    const std::string demoFolder = "file://" + (resources.path() / "demo").string();
    if (example.expectedLanguage == "en") {
        EXPECT_EQ(report["saved"], "CSS saved: a.css");
        EXPECT_EQ(report["virtualCopy"],
                  "Virtual copy: demo.css • near line 20 • The original file is unchanged");
        EXPECT_EQ(bridge[0]["missing"],
                  "Could not find the CSS source. Select the page element again.");
        EXPECT_EQ(report["demo"], demoFolder + "/en/Demo.html");
    } else {
        EXPECT_EQ(report["saved"], "CSS を保存しました: a.css");
        EXPECT_EQ(report["virtualCopy"],
                  "仮想コピー: demo.css • 20 行付近 • 元ファイルは変更しません");
        // In Japanese the keys themselves are the messages.
        for (const auto& [name, key] : bridgeKeys) {
            EXPECT_EQ(bridge[0][name], key) << name;
        }
        EXPECT_EQ(report["demo"], demoFolder + "/Demo.html");
    }
}

// LANGUAGE=en must work even with LC_ALL=C, where GNU gettext by itself ignores LANGUAGE. LANG
// counts when LANGUAGE is absent. A list such as fr:en moves on to en, while fr alone ends in
// Japanese, as does English without its catalogue.
INSTANTIATE_TEST_SUITE_P(
    Environments, ChildLookupTest,
    testing::Values(
        LanguageEnvironment{"englishInCUTF8", {"LANGUAGE=en", "LANG=C.UTF-8"}, true, "en"},
        // en_GB.UTF-8 is not generated on most build machines: setlocale fails for it.
        LanguageEnvironment{
            "britishLocaleNotGenerated", {"LANGUAGE=en_GB:en", "LANG=en_GB.UTF-8"}, true, "en"},
        LanguageEnvironment{"britishLocaleOnly", {"LANG=en_GB.UTF-8"}, true, "en"},
        LanguageEnvironment{"englishInPlainC", {"LANGUAGE=en", "LC_ALL=C"}, true, "en"},
        LanguageEnvironment{"laterPreference", {"LANGUAGE=fr:en", "LANG=C.UTF-8"}, true, "en"},
        LanguageEnvironment{"noCatalogueForLanguage", {"LANGUAGE=fr", "LANG=C.UTF-8"}, true, "ja"},
        LanguageEnvironment{
            "noCatalogueForChinese", {"LANGUAGE=zh_CN:zh", "LANG=C.UTF-8"}, true, "ja"},
        LanguageEnvironment{"japanesePreferred", {"LANGUAGE=ja:en", "LANG=C.UTF-8"}, true, "ja"},
        LanguageEnvironment{"noPreference", {}, true, "ja"},
        LanguageEnvironment{"cataloguesMissing", {"LANGUAGE=en", "LANG=C.UTF-8"}, false, "ja"}),
    [](const testing::TestParamInfo<LanguageEnvironment>& info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace quarnet
