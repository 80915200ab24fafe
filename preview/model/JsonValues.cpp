/*
 * Reads JSON values by checking the type first and answering none when it does not fit. The member
 * readers look a key up through one shared lookup and hand the value to the matching plain reader,
 * so a missing key, a non-object and a wrong type all end as the same none. The list and map
 * readers build a new container and drop it whole at the first unfit entry.
 */
#include "preview/model/JsonValues.hpp"

#include <cmath>

namespace quarnet::JsonValues {

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    // The pointer refers into the caller's object and is good only while that object lives
    // unchanged. A key whose value is JSON null is found, not missing.
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> string(const nlohmann::json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return value.get_ref<const std::string&>();
}

std::optional<bool> boolean(const nlohmann::json& value) {
    if (!value.is_boolean()) {
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<std::int64_t> integer(const nlohmann::json& value) {
    // is_number_integer is true for unsigned values too, so those are kept out here and get the
    // range check below: 9223372036854775808 gives none instead of wrapping negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_float()) {
        const double floating = value.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        constexpr double limit = 9223372036854775808.0;
        // The range is tested before the cast, since casting a double that does not fit is
        // undefined. 3.0 gives 3; 3.5, NaN and 2^63 give none; -2^63 is accepted.
        if (!std::isfinite(floating) || std::trunc(floating) != floating || floating < -limit ||
            floating >= limit) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(floating);
    }
    return std::nullopt;
}

std::optional<double> number(const nlohmann::json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    // An integer is accepted too and becomes a double, so one beyond 2^53 may be rounded.
    return value.get<double>();
}

std::optional<std::vector<std::string>> stringList(const nlohmann::json& value) {
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> list;
    list.reserve(value.size());
    for (const auto& entry : value) {
        if (!entry.is_string()) {
            return std::nullopt;
        }
        list.push_back(entry.get<std::string>());
    }
    return list;
}

std::optional<std::map<std::string, std::string>> stringMap(const nlohmann::json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    std::map<std::string, std::string> map;
    for (const auto& [key, entry] : value.items()) {
        if (!entry.is_string()) {
            return std::nullopt;
        }
        map.emplace(key, entry.get<std::string>());
    }
    return map;
}

std::optional<std::map<std::string, bool>> booleanMap(const nlohmann::json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    std::map<std::string, bool> map;
    for (const auto& [key, entry] : value.items()) {
        if (!entry.is_boolean()) {
            return std::nullopt;
        }
        map.emplace(key, entry.get<bool>());
    }
    return map;
}

std::optional<std::string> stringMember(const nlohmann::json& object, std::string_view key) {
    const auto* value = member(object, key);
    return value ? string(*value) : std::nullopt;
}

std::optional<bool> booleanMember(const nlohmann::json& object, std::string_view key) {
    const auto* value = member(object, key);
    return value ? boolean(*value) : std::nullopt;
}

std::optional<std::int64_t> integerMember(const nlohmann::json& object, std::string_view key) {
    const auto* value = member(object, key);
    return value ? integer(*value) : std::nullopt;
}

} // namespace quarnet::JsonValues
