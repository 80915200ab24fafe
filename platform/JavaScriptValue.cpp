#include "platform/JavaScriptValue.hpp"

#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"

#include <cmath>
#include <cstdint>

namespace quarnet {

namespace {

nlohmann::json numberToJson(double number) {
    if (!std::isfinite(number)) {
        return nullptr;
    }
    // 2^63 is exactly representable; every whole double below it converts without overflow.
    constexpr double int64Limit = 9223372036854775808.0;
    if (std::trunc(number) == number && number >= -int64Limit && number < int64Limit) {
        return static_cast<std::int64_t>(number);
    }
    return number;
}

std::optional<nlohmann::json> structuredToJson(JSCValue* value) {
    GUniquePtr<char> text(jsc_value_to_json(value, 0));
    if (!text) {
        // JSON.stringify threw (a cycle, a BigInt) or gave undefined; leave the context clean.
        jsc_context_clear_exception(jsc_value_get_context(value));
        return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(text.get(), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace

std::optional<nlohmann::json> toJson(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value)) {
        return std::nullopt;
    }
    if (jsc_value_is_null(value)) {
        return nlohmann::json(nullptr);
    }
    if (jsc_value_is_boolean(value)) {
        return nlohmann::json(static_cast<bool>(jsc_value_to_boolean(value)));
    }
    if (jsc_value_is_number(value)) {
        return numberToJson(jsc_value_to_double(value));
    }
    if (jsc_value_is_string(value)) {
        GUniquePtr<char> text(jsc_value_to_string(value));
        return nlohmann::json(text ? std::string(text.get()) : std::string());
    }
    return structuredToJson(value);
}

} // namespace quarnet
