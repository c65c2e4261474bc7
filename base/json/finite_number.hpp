// A number for a JSON answer: JSON has no NaN or infinity, so those are
// written as null rather than as a figure a reader would take for a reading.
#pragma once

#include "base/json/value_fwd.hpp"

namespace corvalith::json {

[[nodiscard]] Value finite_or_null(double v);

}  // namespace corvalith::json
