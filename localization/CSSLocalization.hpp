#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Every text the user reads is written in the program in Japanese, and that text is also the
// key of its translation in the gettext catalogues (po/). A missing catalogue or entry shows the
// Japanese text itself.
namespace quarnet::CSSLocalization {

// Chooses the language and prepares gettext. Call once at program start, before GTK is
// initialised, and then call gtk_disable_setlocale(): the locale is set here, with a fallback
// for machines where the user's locale is not generated. Later calls do nothing; lookups call it
// themselves when nobody did.
void initialize();

// The chosen language code ("ja", "en", ...), fixed for the life of the process.
[[nodiscard]] const std::string& language();

// The translation of key, its placeholders filled with the arguments.
[[nodiscard]] std::string string(std::string_view key, std::span<const std::string> arguments = {});

// The page bridge script with its localized messages filled in; empty when the script is
// missing or is not UTF-8.
[[nodiscard]] std::string bridgeSource();

// The file: URI of the sample page (the chosen language's own variant when there is one), if
// it exists.
[[nodiscard]] std::optional<std::string> demoURL();

// The folder the sample page may read: the shared stylesheets and every language's variant.
[[nodiscard]] std::filesystem::path demoFolder();

} // namespace quarnet::CSSLocalization

namespace quarnet {

namespace localizationDetail {

template <typename Argument> std::string argumentText(const Argument& argument) {
    if constexpr (std::is_integral_v<Argument>) {
        static_assert(!std::is_same_v<Argument, bool> && !std::is_same_v<Argument, char> &&
                          !std::is_same_v<Argument, char8_t> &&
                          !std::is_same_v<Argument, char16_t> &&
                          !std::is_same_v<Argument, char32_t> && !std::is_same_v<Argument, wchar_t>,
                      "message arguments are texts or counts");
        return std::to_string(argument);
    } else if constexpr (std::is_convertible_v<const Argument&, std::string_view>) {
        return std::string(std::string_view(argument));
    } else {
        static_assert(std::is_convertible_v<const Argument&, std::string>,
                      "message arguments are texts or counts");
        return std::string(argument);
    }
}

} // namespace localizationDetail

// The lookup every caller uses: L("CSS を保存しました: %@", fileName). Counts may be passed as
// integers; they are written in decimal.
template <typename... Arguments>
[[nodiscard]] std::string L(std::string_view key, const Arguments&... arguments) {
    const std::array<std::string, sizeof...(Arguments)> texts{
        localizationDetail::argumentText(arguments)...};
    return CSSLocalization::string(key, texts);
}

} // namespace quarnet
