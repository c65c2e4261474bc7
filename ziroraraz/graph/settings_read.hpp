// Lenient reading of scene-document settings. Nothing here fails: a missing key or
// a value of another JSON type takes the setting's default, numbers are never read
// from texts nor texts from numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::ziroraraz {

using json::Value;

// The member of an object, or null when the value is no object or lacks the key.
[[nodiscard]] const Value* member(const Value& object, std::string_view key);

// Any JSON number narrowed to a 32-bit float; the default when missing, of another
// type, or not finite after narrowing.
[[nodiscard]] float setting_number(const Value& object, std::string_view key, float fallback);
// A JSON unsigned integer (a non-negative whole number written without fraction).
[[nodiscard]] std::optional<std::uint64_t> setting_unsigned(const Value& object, std::string_view key);
// A JSON integer of either sign that fits a signed 64-bit value.
[[nodiscard]] std::optional<std::int64_t> setting_integer(const Value& object, std::string_view key);
[[nodiscard]] std::optional<bool> setting_bool(const Value& object, std::string_view key);
[[nodiscard]] bool setting_bool_or(const Value& object, std::string_view key, bool fallback);
[[nodiscard]] std::optional<std::string> setting_text(const Value& object, std::string_view key);
[[nodiscard]] std::string setting_text_or_empty(const Value& object, std::string_view key);
// The low 32 bits of a JSON unsigned integer, else the default.
[[nodiscard]] std::uint32_t setting_color(const Value& object, std::string_view key, std::uint32_t fallback);
// A JSON unsigned integer raised to lo and lowered to hi, else the default.
[[nodiscard]] std::uint64_t setting_unsigned_in(const Value& object, std::string_view key, std::uint64_t fallback,
                                                std::uint64_t lo, std::uint64_t hi);
// A filter's or source's kind: "versioned_id" when present, else "id"; a member that
// is not a text gives the empty kind.
[[nodiscard]] std::string kind_of(const Value& object);

// A float clamped into [lo, hi]: raised to lo first, then lowered to hi.
[[nodiscard]] constexpr float clamp_to(float v, float lo, float hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}
// A float cut toward zero into u32: negatives and NaN give 0, too large gives the top.
[[nodiscard]] std::uint32_t float_to_u32(float v);

// OBS colour 0xAABBGGRR as straight RGBA floats.
[[nodiscard]] std::array<float, 4> obs_color_floats(std::uint32_t c);

}  // namespace corvalith::ziroraraz
