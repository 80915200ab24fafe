#pragma once

// Typed reads of JSON values. Each answers none when the value has another JSON type, so
// callers decide whether a wrong type means "absent" (page messages) or "unreadable"
// (the workspace file).

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet::JsonValues {

// The member `key` of an object, or nullptr when `object` is no object or lacks it.
[[nodiscard]] const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

[[nodiscard]] std::optional<std::string> string(const nlohmann::json& value);
[[nodiscard]] std::optional<bool> boolean(const nlohmann::json& value);
// JSON integers, and numbers with an integral value that fit in 64 bits (script engines
// answer every number as a double). Booleans are not numbers.
[[nodiscard]] std::optional<std::int64_t> integer(const nlohmann::json& value);
[[nodiscard]] std::optional<double> number(const nlohmann::json& value);
// An array whose entries are all strings.
[[nodiscard]] std::optional<std::vector<std::string>> stringList(const nlohmann::json& value);
// An object whose values are all strings.
[[nodiscard]] std::optional<std::map<std::string, std::string>>
stringMap(const nlohmann::json& value);
// An object whose values are all booleans.
[[nodiscard]] std::optional<std::map<std::string, bool>> booleanMap(const nlohmann::json& value);

// The same reads of an object's member; a missing member is none as well.
[[nodiscard]] std::optional<std::string> stringMember(const nlohmann::json& object,
                                                      std::string_view key);
[[nodiscard]] std::optional<bool> booleanMember(const nlohmann::json& object, std::string_view key);
[[nodiscard]] std::optional<std::int64_t> integerMember(const nlohmann::json& object,
                                                        std::string_view key);

} // namespace quarnet::JsonValues
