#pragma once

#include <string>
#include <string_view>

namespace quarnet {

// What the address field shows for a page address as the tabs remember it (a web address or
// a file: URL), whichever way the field is filled: "サンプルページ" for the sample page, a
// local file's path, any other address as it is written.
[[nodiscard]] std::string addressFieldText(std::string_view address);

} // namespace quarnet
