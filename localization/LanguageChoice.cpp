#include "localization/LanguageChoice.hpp"

#include <string_view>

namespace quarnet {

namespace {

constexpr std::string_view sourceLanguage = "ja";

// "en_GB.UTF-8" -> "en". Empty when the name holds no plain language code, which keeps
// anything odd in the environment out of the catalogue path.
std::string languagePart(std::string_view name) {
    const std::string_view code = name.substr(0, name.find_first_of("_-.@"));
    std::string language;
    language.reserve(code.size());
    for (const char character : code) {
        const char lower =
            (character >= 'A' && character <= 'Z') ? char(character - 'A' + 'a') : character;
        if (lower < 'a' || lower > 'z') {
            return {};
        }
        language.push_back(lower);
    }
    return language;
}

} // namespace

std::string chooseLanguage(std::span<const std::string> preferredNames,
                           const std::function<bool(const std::string& language)>& hasCatalogue) {
    for (const std::string& name : preferredNames) {
        const std::string language = languagePart(name);
        // "C", "POSIX" and their variants mean no preference.
        if (language.empty() || language == "c" || language == "posix") {
            continue;
        }
        if (language == sourceLanguage || hasCatalogue(language)) {
            return language;
        }
    }
    return std::string(sourceLanguage);
}

} // namespace quarnet
