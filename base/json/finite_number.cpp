/*
 * Turns a double into a JSON Value, with null for NaN and infinities.
 */
#include "base/json/finite_number.hpp"

#include <cmath>

#include "base/json/value.hpp"

namespace corvalith::json {

Value finite_or_null(double v) { return std::isfinite(v) ? Value(v) : Value(); }

}  // namespace corvalith::json
