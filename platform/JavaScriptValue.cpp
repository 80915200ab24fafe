/*
 * Turns a JavaScriptCore value into JSON by its kind. Null, booleans, numbers and strings are
 * converted directly; whatever remains is written out as JSON text, cleared of unpaired surrogate
 * escapes and parsed again. Failure on that longer path is reported as an empty optional, not as
 * an exception.
 */
#include "platform/JavaScriptValue.hpp"

#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarnet {

namespace {

// Six characters, as long as the escape it replaces, so the cleaned text keeps the length of the
// input.
constexpr std::string_view replacementEscape = "\\uFFFD";

// The code unit of the \uXXXX escape at position, if one starts there.
std::optional<char16_t> escapedCodeUnit(std::string_view text, std::size_t position) {
    // The length test comes first because callers may pass a position beyond the end, as when a
    // high surrogate closes the text.
    if (position + 6 > text.size() || text[position] != '\\' || text[position + 1] != 'u') {
        return std::nullopt;
    }
    unsigned unit = 0;
    const char* digits = text.data() + position + 2;
    const auto [end, error] = std::from_chars(digits, digits + 4, unit, 16);
    if (error != std::errc() || end != digits + 4) {
        return std::nullopt;
    }
    return static_cast<char16_t>(unit);
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

nlohmann::json numberToJson(double number) {
    if (!std::isfinite(number)) {
        return nullptr;
    }
    // 2^63 is exactly representable; every whole double below it converts without overflow.
    constexpr double int64Limit = 9223372036854775808.0;
    // The lower bound is included and the upper is not: -2^63 fits in int64, 2^63 does not and
    // stays a double. 3.0 becomes 3, and -0.0 becomes 0 without its sign.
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
    // The last argument turns parse exceptions off; bad text yields a discarded value instead.
    auto parsed = nlohmann::json::parse(withoutLoneSurrogates(text.get()), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace

std::string withoutLoneSurrogates(std::string_view json) {
    std::string result;
    result.reserve(json.size());
    std::size_t index = 0;
    while (index < json.size()) {
        if (json[index] != '\\') {
            result += json[index];
            ++index;
            continue;
        }
        const auto unit = escapedCodeUnit(json, index);
        if (!unit || (!isHighSurrogate(*unit) && !isLowSurrogate(*unit))) {
            // Any other escape, \\ included, is copied whole so that its second character
            // never starts one.
            result.append(json.substr(index, 2));
            index += 2;
            continue;
        }
        if (isHighSurrogate(*unit)) {
            const auto next = escapedCodeUnit(json, index + 6);
            if (next && isLowSurrogate(*next)) {
                result.append(json.substr(index, 12));
                index += 12;
                continue;
            }
        }
        result += replacementEscape;
        index += 6;
    }
    return result;
}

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
