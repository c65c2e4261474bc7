// The schema of a file upload in the API document.
#pragma once

#include "base/json/value.hpp"

namespace corvalith::engine {

// {"type": "string", "format": "binary"}
[[nodiscard]] json::Value binary_string_schema();

}  // namespace corvalith::engine
