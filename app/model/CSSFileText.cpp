#include "app/model/CSSFileText.hpp"

#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"

namespace quarnet {

std::optional<CSSTextProblem> cssTextProblem(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    // NUL is valid UTF-8, so a later invalid byte can still come first in the file: only the
    // bytes before the NUL need checking.
    if (const auto invalid = invalidUtf8Offset(bytes.substr(0, nul))) {
        return CSSTextProblem{CSSTextProblem::Kind::invalidUtf8, *invalid};
    }
    if (nul != std::string_view::npos) {
        return CSSTextProblem{CSSTextProblem::Kind::nulCharacter, nul};
    }
    return std::nullopt;
}

std::string cssTextProblemText(const CSSTextProblem& problem) {
    switch (problem.kind) {
    case CSSTextProblem::Kind::nulCharacter:
        return L("NUL 文字を含むファイルは開けません");
    case CSSTextProblem::Kind::invalidUtf8:
        break;
    }
    return L("UTF-8 のテキストファイルではありません（オフセット %@ のバイトが不正です）。",
             problem.offset);
}

std::optional<std::string> cssFileText(std::string bytes) {
    if (cssTextProblem(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace quarnet
