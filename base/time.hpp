// The wall clock for stored timestamps: signed 64-bit Unix milliseconds.
#pragma once

#include <cstdint>

namespace corvalith::base {

std::int64_t now_unix_ms();

}  // namespace corvalith::base
