/*
 * Compares the JavaScript text returned by the script builders with exact strings. The builders
 * run while the parameter list is evaluated, which GoogleTest does at registration, before any
 * test body starts; the parameterized body then just compares two finished strings. A separate
 * test covers the source lookup, whose key travels as a named argument next to a fixed function
 * body instead of being written into the script.
 */
#include "preview/model/BridgeScripts.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

// One row of the table. The name also becomes the suffix of the generated test name, so it has to
// be unique within the suite and made of letters, digits or underscores.
struct ScriptCase {
    const char* name;
    // Holds the builder's finished output, not its input; the arguments stay visible in the table
    // row that calls the builder.
    std::string script;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScriptCase. Without it a failure would describe the parameter by dumping its bytes.
void PrintTo(const ScriptCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class BridgeScriptsTest : public testing::TestWithParam<ScriptCase> {};

// The comparison is character for character, so spacing counts: apply is expected with a space
// after each comma, setVirtual and validate without.
TEST_P(BridgeScriptsTest, BuildsTheExactCallText) {
    EXPECT_EQ(GetParam().script, GetParam().expected);
}

// Arguments are JSON string literals: quotes, backslashes and "/" are escaped, so no text
// from the page or the editor can end a call early.
INSTANTIATE_TEST_SUITE_P(
    BridgeCalls, BridgeScriptsTest,
    testing::Values(
        ScriptCase{"ApplyEnabled", applyScript("p { color: red; }", true, 3),
                   R"js(window.__quarnet?.apply("p { color: red; }", true, 3))js"},
        ScriptCase{"ApplyDisabledEscapes", applyScript("a[title=\"x\"]{}</style>", false, 4),
                   R"js(window.__quarnet?.apply("a[title=\"x\"]{}<\/style>", false, 4))js"},
        ScriptCase{"SetVirtual", setVirtualScript("https://a.test/|sheet:0", "b{}\n", 5),
                   R"js(window.__quarnet?.setVirtual("https:\/\/a.test\/|sheet:0","b{}\n",5))js"},
        ScriptCase{"Pick", pickScript(true, false, Refresh::no),
                   "window.__quarnet?.pick(true, false)"},
        ScriptCase{"PickWithRefresh", pickScript(false, true, Refresh::yes),
                   "window.__quarnet?.pick(false, true); window.__quarnet?.refresh();"},
        ScriptCase{"Refresh", refreshScript(), "window.__quarnet?.refresh();"},
        ScriptCase{"Validate", validateScript("#a > b", "margin-top", "1px !important"),
                   R"js(window.__quarnet?.validate("#a > b","margin-top","1px !important"))js"},
        ScriptCase{"SetVariant", setVariantScript("hover"),
                   R"js(window.__quarnet?.setVariant("hover"))js"},
        ScriptCase{"ResetVariant", resetVariantScript(),
                   "window.__quarnet?.setVariant('normal', false)"},
        ScriptCase{"SelectFromReport", selectScript("li:nth-child(2)", UserAsked::no),
                   R"js(window.__quarnet?.select("li:nth-child(2)"))js"},
        ScriptCase{"SelectAskedByUser", selectScript("[data-x='\\']", UserAsked::yes),
                   R"js(window.__quarnet?.select("[data-x='\\']", true))js"},
        ScriptCase{"Clear", clearScript(), "window.__quarnet.clear()"},
        ScriptCase{"Sources", sourcesScript(), "window.__quarnet?.sources()"},
        ScriptCase{"DocumentID", documentIDScript(), "window.__quarnet?.documentID"},
        ScriptCase{"SourceBody", sourceBody(), "return await window.__quarnet?.source(key)"},
        ScriptCase{
            "UnsupportedDeclarations", unsupportedDeclarationsScript(R"js([["color","red"]])js"),
            R"js(([["color","red"]]).flatMap(([p,v],i)=>CSS.supports(p,v.replace(/\s*!important\s*$/i,''))?[]:[[i,CSS.supports(p,'initial')]]))js"}),
    [](const auto& info) { return std::string(info.param.name); });

// Body and arguments are produced by two separate functions that must agree on one name. Renaming
// the parameter in one of them alone would leave the body reading an undefined variable.
TEST(BridgeScripts, TheSourceBodyReadsTheKeyItIsGiven) {
    const auto arguments = sourceArguments("https://a.test/|sheet:1");
    // Stops the test here on a wrong size, because begin() is dereferenced below and must not be
    // the end iterator.
    ASSERT_EQ(arguments.size(), 1u);
    // The body refers to its argument by this name.
    EXPECT_EQ(arguments.begin()->first, "key");
    // Searches for "(key)", the call's argument list, so a mere mention of the name elsewhere in
    // the body would not satisfy it.
    EXPECT_NE(sourceBody().find("(" + arguments.begin()->first + ")"), std::string::npos);
    // The key arrives unchanged, with plain slashes, since it is passed as a value; the same kind
    // of text in setVirtualScript is written into the source and becomes "https:\/\/a.test\/".
    EXPECT_EQ(arguments.begin()->second, "https://a.test/|sheet:1");
}

} // namespace
} // namespace quarnet
