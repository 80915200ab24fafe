/*
 * Checks the text addressFieldText gives for an address: a decoded path for a local file, and the
 * address unchanged for anything else, including an empty one.
 */
#include "tabs/model/AddressText.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

struct AddressCase {
    const char* name;
    const char* address;
    const char* shown;
};

// Lets GoogleTest name the case in failure messages instead of dumping the struct.
void PrintTo(const AddressCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class AddressTextTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTextTest, ShowsAFileByItsPathAndAnyOtherAddressAsWritten) {
    EXPECT_EQ(addressFieldText(GetParam().address), GetParam().shown);
}

// HashInTheName fixes the order of steps: #top is cut first and %23 decoded afterwards, giving
// /tmp/a#b.html. Decoding first would turn %23 into a fragment start and leave /tmp/a.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTextTest,
    testing::Values(
        AddressCase{"WebAddress", "https://example.com/a?b=1#c", "https://example.com/a?b=1#c"},
        AddressCase{"File", "file:///home/user/site/index.html", "/home/user/site/index.html"},
        AddressCase{"EncodedFile", "file:///tmp/a%20b/%E3%83%9A%E3%83%BC%E3%82%B8.html",
                    "/tmp/a b/ページ.html"},
        AddressCase{"FragmentAndQueryDropped", "file:///tmp/page.html?x=1#top", "/tmp/page.html"},
        AddressCase{"HashInTheName", "file:///tmp/a%23b.html#top", "/tmp/a#b.html"},
        AddressCase{"LocalhostFile", "file://localhost/tmp/page.html", "/tmp/page.html"},
        // A file on another host is no local file: shown as written.
        AddressCase{"RemoteHostFile", "file://server/share/page.html",
                    "file://server/share/page.html"},
        AddressCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
