#include "preview/model/PreviewURL.hpp"

#include "tabs/model/PreviewLocation.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quarnet {
namespace {

struct AddressCase {
    const char* name;
    std::string typed;
    std::optional<std::string> expected;
};

void PrintTo(const AddressCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class PreviewURLTest : public testing::TestWithParam<AddressCase> {};

TEST_P(PreviewURLTest, ParsesTypedAddress) {
    EXPECT_EQ(previewURL(GetParam().typed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    AcceptedAddresses, PreviewURLTest,
    testing::Values(
        AddressCase{"BareHostIsHttps", "example.com", "https://example.com/"},
        AddressCase{"TrimmedWithNewlines", " \n\thttps://example.com/a?b=c#d \u3000",
                    "https://example.com/a?b=c#d"},
        AddressCase{"SchemeAndHostLowerCased", "HTTP://Example.COM/Path",
                    "http://example.com/Path"},
        AddressCase{"PortKept", "localhost:8080/x", "https://localhost:8080/x"},
        AddressCase{"DefaultPortDropped", "https://example.com:443/", "https://example.com/"},
        AddressCase{"InternationalHostInPunycode", "例え.jp", "https://xn--r8jz45g.jp/"},
        AddressCase{"StrayPercentKept", "https://example.com/100%", "https://example.com/100%"},
        AddressCase{"IPv6Host", "http://[::1]:8000/", "http://[::1]:8000/"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    RefusedAddresses, PreviewURLTest,
    testing::Values(AddressCase{"Empty", "  \n", std::nullopt},
                    AddressCase{"JavaScript", "javascript:alert(1)", std::nullopt},
                    AddressCase{"Ftp", "ftp://example.com/file", std::nullopt},
                    AddressCase{"FileScheme", "file:///etc/passwd", std::nullopt},
                    AddressCase{"Credentials", "https://user:secret@example.com/", std::nullopt},
                    AddressCase{"UserOnly", "user@example.com", std::nullopt},
                    AddressCase{"PasswordOnly", "https://:secret@example.com/", std::nullopt},
                    AddressCase{"InnerSpace", "example.com/a b", std::nullopt},
                    AddressCase{"InnerIdeographicSpace", "example.com/a\u3000b", std::nullopt},
                    AddressCase{"NoHost", "https:///path", std::nullopt},
                    AddressCase{"BadPort", "example.com:99999", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebURLTest, PassesWebAddressesThroughTheParser) {
    EXPECT_EQ(PreviewLocation::webURL("HTTPS://Example.com"), "https://example.com/");
    EXPECT_EQ(PreviewLocation::webURL("http://127.0.0.1:8123/page.html"),
              "http://127.0.0.1:8123/page.html");
    EXPECT_EQ(PreviewLocation::webURL("https://user:pw@example.com/"), std::nullopt);
    EXPECT_EQ(PreviewLocation::webURL("file:///tmp/page.html"), std::nullopt);
    EXPECT_EQ(PreviewLocation::webURL("about:blank"), std::nullopt);
    // No scheme: not a web address, even though a typed text would become one.
    EXPECT_EQ(PreviewLocation::webURL("example.com"), std::nullopt);
}

} // namespace
} // namespace quarnet
