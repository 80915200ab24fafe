#pragma once

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// The JSON form of a JavaScript result: undefined (or no value) gives none, null gives
// json(nullptr); a number that is whole and fits in int64 becomes an integer, any other finite
// number a double, NaN and the infinities null. Arrays and objects go through JSON.stringify,
// so functions and undefined members are left out as JSON would; a value JSON cannot express
// (a cycle, a BigInt) gives none.
[[nodiscard]] std::optional<nlohmann::json> toJson(JSCValue* value);

// JSON text with every \uXXXX escape of an unpaired UTF-16 surrogate replaced by \uFFFD.
// JSON.stringify writes a lone surrogate of a page's text that way, and a strict parser
// refuses the whole text for it.
[[nodiscard]] std::string withoutLoneSurrogates(std::string_view json);

} // namespace quarnet
