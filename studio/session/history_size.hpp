// The size the undo history records for a snapshot: a fixed-rule estimate,
// in bytes, of the memory a JSON value occupies, from one walk of the value.
#pragma once

#include <cstdint>

#include "base/json/value_fwd.hpp"

namespace corvalith::studio {

// null and booleans 8, numbers 16, strings 24 + their bytes, arrays 24 + their
// elements, objects 48 + for each member 24 + the key's bytes + its value.
[[nodiscard]] std::uint64_t json_value_size(const json::Value& v) noexcept;

}  // namespace corvalith::studio
