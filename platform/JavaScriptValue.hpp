#pragma once

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace quarnet {

// The JSON form of a JavaScript result: undefined (or no value) gives none, null gives
// json(nullptr); a number that is whole and fits in int64 becomes an integer, any other finite
// number a double, NaN and the infinities null. Arrays and objects go through JSON.stringify,
// so functions and undefined members are left out as JSON would; a value JSON cannot express
// (a cycle, a BigInt) gives none.
[[nodiscard]] std::optional<nlohmann::json> toJson(JSCValue* value);

} // namespace quarnet
