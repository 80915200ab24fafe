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
        // The path alone: a fragment or query is no part of the file's name (a "#" or "?" in
        // the name itself is percent-encoded in the URL).
        if (const auto path = filePath(address.substr(0, address.find_first_of("?#")))) {
            return path->string();
        }
    }
    return std::string(address);
}

} // namespace quarnet
