#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnet {

// What the preview's engine accepts, as the bridge's vocabulary call answers: the same in
// every web process of one WebKit, so it is asked once.
struct EngineVocabulary {
    // Every property the engine knows, prefixed ones included, sorted.
    std::vector<std::string> properties;
    // The offered keywords each property takes (properties without any are left out).
    std::map<std::string, std::vector<std::string>> keywords;
    // The properties that take a colour.
    std::set<std::string> colorProperties;
};

// None unless the answer lists at least one property; entries of the wrong type are left out.
[[nodiscard]] std::optional<EngineVocabulary> parseEngineVocabulary(const nlohmann::json& answer);

// The custom property names ("--…") of an answer of the customProperties call, sorted and
// each once; anything else in it is left out.
[[nodiscard]] std::vector<std::string> parseCustomPropertyNames(const nlohmann::json& answer);

} // namespace quarnet
