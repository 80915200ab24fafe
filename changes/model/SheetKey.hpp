#pragma once

// What a stylesheet's source key says about the stylesheet: the document it belongs to and
// which of that document's stylesheets it is. The page bridge writes the keys as
// "<document>|sheet:" followed by "link:<address>#<n>" (a linked file), "style:<n>" (an
// inline block), "import:<parent>><address>#<n>" (a file an @import brings in) or
// "sheet:<n>" (a stylesheet with neither an element of its own nor an address).

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

enum class SheetKind { linked, inlineBlock, imported, other };

struct SheetKey {
    // The document's address, as the preview loaded it.
    std::string page;
    SheetKind kind = SheetKind::other;
    // A linked or imported file's address.
    std::string address;
    // An inline block's number in its document.
    std::string block;

    bool operator==(const SheetKey&) const = default;
};

// None for a text that is no stylesheet key.
[[nodiscard]] std::optional<SheetKey> parseSheetKey(std::string_view key);

// The path of a stylesheet's address as a file path inside its site: the URL's path,
// percent-decoded, without its leading "/", query or fragment ("https://a.test/css/site.css?v=2"
// gives "css/site.css"; a local page's "quarnet-local://<folder>/css/site.css" the path inside
// its folder). A path segment that decoding would turn into "." or "..", or into text with a
// "/", "\", control character or bytes that are not UTF-8, stays encoded, so the path never
// leaves the folder it is applied in. None when the address has no file name.
[[nodiscard]] std::optional<std::string> sitePath(std::string_view address);

} // namespace quarnet
