/*
 * Checks which language chooseLanguage picks from a preference list and also which catalogues it
 * asks about on the way. The callback stands in for the catalogue lookup: it records each
 * candidate and answers from the set in the case.
 */
#include "localization/LanguageChoice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace quarnet {
namespace {

struct LanguageCase {
    const char* name;
    std::vector<std::string> preferred;
    std::set<std::string> catalogues;
    std::string expected;
    // The exact candidates in order, repeats included.
    std::vector<std::string> consulted;
};

void PrintTo(const LanguageCase& example, std::ostream* stream) {
    *stream << example.name;
}

class LanguageChoiceTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoiceTest, choosesFirstFittingLanguage) {
    const LanguageCase& example = GetParam();
    std::vector<std::string> consulted;
    const std::string language =
        chooseLanguage(example.preferred, [&](const std::string& candidate) {
            consulted.push_back(candidate);
            return example.catalogues.contains(candidate);
        });
    EXPECT_EQ(language, example.expected);
    // Comparing the questions catches a needless or malformed lookup that would still end in the
    // right language.
    EXPECT_THAT(consulted, testing::ElementsAreArray(example.consulted));
}

// Candidates are reduced to a lower-case language code: "EN_us" asks for en, and fr_FR.UTF-8
// followed by fr asks for fr twice. Japanese is chosen without asking and is also the result when
// nothing fits. In the last case the set contains ".." and "e1", so accepting either as a code
// would change the result.
INSTANTIATE_TEST_SUITE_P(
    PreferredLanguages, LanguageChoiceTest,
    testing::Values(
        LanguageCase{"plain", {"en"}, {"en"}, "en", {"en"}},
        LanguageCase{"region", {"en-GB"}, {"en"}, "en", {"en"}},
        LanguageCase{"localeName", {"en_GB.UTF-8", "en_GB", "en"}, {"en"}, "en", {"en"}},
        LanguageCase{"upperCase", {"EN_us"}, {"en"}, "en", {"en"}},
        LanguageCase{"modifier", {"de@euro"}, {"de"}, "de", {"de"}},
        LanguageCase{"scriptWithoutCatalogue", {"zh-Hans"}, {"en", "zh-Hans"}, "ja", {"zh"}},
        LanguageCase{"scriptUsesLanguageCatalogue", {"zh_Hans"}, {"zh"}, "zh", {"zh"}},
        LanguageCase{
            "laterPreference", {"fr_FR.UTF-8", "fr", "en"}, {"en"}, "en", {"fr", "fr", "en"}},
        LanguageCase{"japanesePreferredFirst", {"ja_JP.UTF-8", "en"}, {"en"}, "ja", {}},
        LanguageCase{
            "cAndPosixSkipped", {"C", "POSIX", "C.UTF-8", "c.utf8", "en"}, {"en"}, "en", {"en"}},
        LanguageCase{"onlyC", {"C"}, {"en"}, "ja", {}}, LanguageCase{"empty", {}, {"en"}, "ja", {}},
        LanguageCase{"notLanguageCodes", {"", "-GB", "../en", "e1"}, {"en", "..", "e1"}, "ja", {}}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
