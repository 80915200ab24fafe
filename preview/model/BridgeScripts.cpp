/*
 * Builds the JavaScript texts that the application evaluates in the page to reach the object at
 * window.__quarnet. Most builders turn their text arguments into literals with jsString and hand
 * the finished argument list to call(). The builders ending in Body instead return async function
 * bodies, whose free names are supplied by the matching Arguments map. Nothing here runs a script
 * or keeps state.
 */
#include "preview/model/BridgeScripts.hpp"

#include "css/CSSKeywords.hpp"
#include "css/Utf16.hpp"
#include "preview/model/JsString.hpp"

#include <nlohmann/json.hpp>

namespace quarnet {

namespace {

constexpr std::string_view bridge = "window.__quarnet";

std::string_view scriptBoolean(bool value) {
    return value ? "true" : "false";
}

// Pastes the arguments in verbatim, so they must already be JavaScript source. Thanks to "?.", a
// page without the bridge yields undefined instead of throwing: call("refresh", "") gives
// window.__quarnet?.refresh().
std::string call(std::string_view name, std::string_view arguments) {
    std::string script(bridge);
    script += "?.";
    script += name;
    script += '(';
    script += arguments;
    script += ')';
    return script;
}

} // namespace

std::string applyScript(std::string_view css, bool enabled, std::int64_t token) {
    return call("apply", jsString(css) + ", " + std::string(scriptBoolean(enabled)) + ", " +
                             std::to_string(token));
}

std::string overrideImportsDroppedScript() {
    return std::string(bridge) + "?.overrideImportsDropped";
}

std::string setVirtualScript(std::string_view key, std::string_view css, std::int64_t token) {
    return call("setVirtual", jsString(key) + "," + jsString(css) + "," + std::to_string(token));
}

// Without a key the first argument is null. Replacing 2 units at 10 on the way from token 3 to 4,
// with rule 1 listed and 5 rules in all, sends
// {from:3,to:4,splices:[[10,2,text]],rules:[1],count:5,enabled:true}.
std::string changeScript(std::optional<std::string_view> key, const TextChange& change) {
    std::string arguments = key ? jsString(*key) : std::string("null");
    arguments +=
        ",{from:" + std::to_string(change.from) + ",to:" + std::to_string(change.to) + ",splices:[";
    bool first = true;
    for (const TextSplice& splice : change.difference.splices) {
        arguments += first ? "[" : ",[";
        first = false;
        arguments += std::to_string(splice.replaced.location) + "," +
                     std::to_string(splice.replaced.length) + "," + jsString(toUtf8(splice.text)) +
                     "]";
    }
    arguments += "],rules:";
    // An absent list goes out as null and an empty one as [], so the page can tell them apart.
    if (change.difference.rules) {
        arguments += "[";
        for (std::size_t index = 0; index < change.difference.rules->size(); ++index) {
            arguments +=
                (index == 0 ? "" : ",") + std::to_string((*change.difference.rules)[index]);
        }
        arguments += "]";
    } else {
        arguments += "null";
    }
    arguments += ",count:" + std::to_string(change.ruleCount) +
                 ",enabled:" + std::string(scriptBoolean(change.enabled)) + "}";
    return call("change", arguments);
}

std::string pickScript(bool editing, bool spacing, Refresh refresh) {
    std::string script = call("pick", std::string(scriptBoolean(editing)) + ", " +
                                          std::string(scriptBoolean(spacing)));
    // The refresh is a second statement, so it runs after pick has returned, and its result
    // becomes the script's value.
    if (refresh == Refresh::yes) {
        script += "; " + refreshScript();
    }
    return script;
}

std::string refreshScript() {
    return call("refresh", "") + ";";
}

std::string validateScript(std::string_view selector, std::string_view property,
                           std::string_view value) {
    return call("validate", jsString(selector) + "," + jsString(property) + "," + jsString(value));
}

std::string setVariantScript(std::string_view variant) {
    return call("setVariant", jsString(variant));
}

std::string resetVariantScript() {
    return call("setVariant", "'normal', false");
}

std::string selectScript(std::string_view selector, UserAsked userAsked) {
    return call("select", jsString(selector) + (userAsked == UserAsked::yes ? ", true" : ""));
}

std::string clearScript() {
    return std::string(bridge) + ".clear()";
}

std::string sourcesScript() {
    return call("sources", "");
}

std::string documentIDScript() {
    return std::string(bridge) + "?.documentID";
}

std::string userInputScript() {
    return std::string(bridge) + "?.userInput";
}

// The name key stays free here and is bound by sourceArguments, so the two spellings must match;
// the key needs no escaping because it never becomes script text.
std::string sourceBody() {
    return "return await " + std::string(bridge) + "?.source(key)";
}

std::map<std::string, std::string> sourceArguments(const std::string& key) {
    return {{"key", key}};
}

std::string vocabularyBody() {
    return "return await " + std::string(bridge) +
           "?.vocabulary(JSON.parse(common), JSON.parse(own))";
}

// The map can hold only strings, so both values travel as JSON text and vocabularyBody parses them
// again in the page. A property without keywords still gets an empty list.
std::map<std::string, std::string> vocabularyArguments() {
    nlohmann::json common = nlohmann::json::array();
    for (const std::u16string_view keyword : CSSKeywords::commonKeywords()) {
        common.push_back(toUtf8(keyword));
    }
    nlohmann::json own = nlohmann::json::object();
    for (const auto& [property, keywords] : CSSKeywords::identifierPropertyKeywords()) {
        nlohmann::json& list = own[toUtf8(property)] = nlohmann::json::array();
        for (const std::u16string_view keyword : keywords) {
            list.push_back(toUtf8(keyword));
        }
    }
    return {{"common", common.dump()}, {"own", own.dump()}};
}

std::string customPropertiesScript() {
    return call("customProperties", "");
}

// The pairs are pasted in as an array literal, so they must not be empty. A supported pair maps to
// [] and vanishes when flattened; a rejected one leaves its index and whether the property accepts
// 'initial', which every known property does. So
// [["color","red"],["color","blurple"],["colr","red"]] gives [[1,true],[2,false]]. The priority is
// stripped first because CSS.supports takes a bare value.
std::string unsupportedDeclarationsScript(std::string_view pairsJSON) {
    return "(" + std::string(pairsJSON) +
           ").flatMap(([p,v],i)=>CSS.supports(p,v.replace(/\\s*!important\\s*$/i,''))?[]:"
           "[[i,CSS.supports(p,'initial')]])";
}

} // namespace quarnet
