#include "tabs/model/AddressText.hpp"

#include "localization/CSSLocalization.hpp"
#include "preview/model/URLText.hpp"
#include "tabs/model/FileURL.hpp"

namespace quarnet {

std::string addressFieldText(std::string_view address) {
    if (const auto demo = CSSLocalization::demoURL(); demo && *demo == address) {
        return L("サンプルページ");
    }
    if (urlScheme(address) == "file") {
        if (const auto path = filePath(address)) {
            return path->string();
        }
    }
    return std::string(address);
}

} // namespace quarnet
