/*
 * Turns the page's JSON answers about properties and keywords into C++ values. Both parsers read
 * their lists through strings(), which skips unusable entries instead of failing, and order names
 * with sortedUnique().
 */
#include "preview/model/EngineVocabulary.hpp"

#include "preview/model/JsonValues.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quarnet {

namespace {

// A null pointer, a value that is no array and an empty array all give an empty result, so callers
// need no check of their own. Order and duplicates are kept.
std::vector<std::string> strings(const nlohmann::json* list) {
    std::vector<std::string> found;
    if (!list || !list->is_array()) {
        return found;
    }
    for (const nlohmann::json& entry : *list) {
        if (auto text = JsonValues::string(entry); text && !text->empty()) {
            found.push_back(std::move(*text));
        }
    }
    return found;
}

// std::unique removes only neighbouring equals, so the sort has to come first.
std::vector<std::string> sortedUnique(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

std::optional<EngineVocabulary> parseEngineVocabulary(const nlohmann::json& answer) {
    EngineVocabulary vocabulary;
    vocabulary.properties = sortedUnique(strings(JsonValues::member(answer, "properties")));
    if (vocabulary.properties.empty()) {
        return std::nullopt;
    }
    if (const nlohmann::json* values = JsonValues::member(answer, "values");
        values && values->is_object()) {
        for (const auto& [property, keywords] : values->items()) {
            std::vector<std::string> accepted = strings(&keywords);
            // Keywords stay in the order of the answer, unlike the property names.
            if (!accepted.empty()) {
                vocabulary.keywords.emplace(property, std::move(accepted));
            }
        }
    }
    for (std::string& property : strings(JsonValues::member(answer, "colors"))) {
        vocabulary.colorProperties.insert(std::move(property));
    }
    return vocabulary;
}

std::vector<std::string> parseCustomPropertyNames(const nlohmann::json& answer) {
    std::vector<std::string> names;
    for (std::string& name : strings(&answer)) {
        // The length test drops a bare "--", while "--a" passes.
        if (name.starts_with("--") && name.size() > 2) {
            names.push_back(std::move(name));
        }
    }
    return sortedUnique(std::move(names));
}

} // namespace quarnet
