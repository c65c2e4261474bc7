/*
 * Looks up one key in a JSON object and returns it only if it has the wanted type, otherwise a
 * default or nothing. The typed readers go through member(), so a value that is no object behaves
 * like one without the key. The optional readers leave the default to the caller, and the others
 * build on them or carry a fallback. Nothing is kept between calls.
 */
#include "ziroraraz/graph/settings_read.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace corvalith::ziroraraz {

const Value* member(const Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  return &*it;
}

float setting_number(const Value& object, std::string_view key, float fallback) {
  const auto* v = member(object, key);
  if (v == nullptr || !v->is_number()) return fallback;
  double d = 0;
  // The number is fetched by its stored type, since a value above the signed 64-bit top would not
  // survive a signed read.
  if (v->is_number_unsigned()) {
    d = static_cast<double>(v->get<std::uint64_t>());
  } else if (v->is_number_integer()) {
    d = static_cast<double>(v->get<std::int64_t>());
  } else {
    d = v->get<double>();
  }
  const auto f = static_cast<float>(d);
  // 1e39 is a finite double but becomes infinite as a float, so it takes the fallback.
  return std::isfinite(f) ? f : fallback;
}

std::optional<std::uint64_t> setting_unsigned(const Value& object, std::string_view key) {
  const auto* v = member(object, key);
  if (v == nullptr || !v->is_number_unsigned()) return std::nullopt;
  return v->get<std::uint64_t>();
}

std::optional<std::int64_t> setting_integer(const Value& object, std::string_view key) {
  const auto* v = member(object, key);
  if (v == nullptr || !v->is_number_integer()) return std::nullopt;
  // Non-negative integers count as integers too but are stored unsigned, so their range is checked
  // before the cast to avoid a wrap to negative.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  return v->get<std::int64_t>();
}

std::optional<bool> setting_bool(const Value& object, std::string_view key) {
  const auto* v = member(object, key);
  if (v == nullptr || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

bool setting_bool_or(const Value& object, std::string_view key, bool fallback) {
  return setting_bool(object, key).value_or(fallback);
}

std::optional<std::string> setting_text(const Value& object, std::string_view key) {
  const auto* v = member(object, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::string setting_text_or_empty(const Value& object, std::string_view key) {
  return setting_text(object, key).value_or(std::string());
}

std::uint32_t setting_color(const Value& object, std::string_view key, std::uint32_t fallback) {
  const auto u = setting_unsigned(object, key);
  // Higher bits are dropped, not clamped: 4294967299 gives 3.
  return u ? static_cast<std::uint32_t>(*u & 0xFFFFFFFFULL) : fallback;
}

std::uint64_t setting_unsigned_in(const Value& object, std::string_view key, std::uint64_t fallback,
                                  std::uint64_t lo, std::uint64_t hi) {
  const auto u = setting_unsigned(object, key);
  if (!u) return fallback;
  auto v = *u;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

std::string kind_of(const Value& object) {
  // A versioned_id of the wrong type ends the search with an empty kind; "id" is not tried then.
  if (const auto* v = member(object, "versioned_id")) return v->is_string() ? v->get<std::string>() : std::string();
  return setting_text_or_empty(object, "id");
}

std::uint32_t float_to_u32(float v) {
  // Written as a negation so that NaN, which fails every comparison, also lands here.
  if (!(v > 0)) return 0;
  // As a float this constant rounds to 2^32, so whatever passes is at most 4294967040 and the cast
  // cannot overflow.
  if (v >= 4294967295.0F) return 4294967295U;
  return static_cast<std::uint32_t>(v);
}

std::array<float, 4> obs_color_floats(std::uint32_t c) {
  // Red sits in the low byte: 0x800000FF gives red 1, green and blue 0, and alpha 128/255, about
  // 0.502.
  return {static_cast<float>(c & 0xFF) / 255.0F, static_cast<float>((c >> 8) & 0xFF) / 255.0F,
          static_cast<float>((c >> 16) & 0xFF) / 255.0F, static_cast<float>((c >> 24) & 0xFF) / 255.0F};
}

}  // namespace corvalith::ziroraraz
