// Number texts: floats in the shortest form that reads back to the same value
// (whole values keep ".0", exponents like 1e21 and 1e-7). The reader's messages
// quote floats in base's plain decimal form ("floating point `1.5`").
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::json {

// Writes a finite double (callers write null for NaN and infinities).
void append_f64(std::string& out, double v);
// Writes a finite float in its own shortest form.
void append_f32(std::string& out, float v);
void append_u64(std::string& out, std::uint64_t v);
void append_i64(std::string& out, std::int64_t v);

}  // namespace corvalith::json
