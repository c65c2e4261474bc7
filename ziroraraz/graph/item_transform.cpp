/*
 * Builds a placement by reading each key on its own, so a missing or malformed one falls back
 * without disturbing the rest.
 */
#include "ziroraraz/graph/item_transform.hpp"

#include <limits>

#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {
namespace {

// The fallback serves a missing outer object and a missing inner number alike: a "scale" of {"x":
// 2} gives 2 across and 1 down.
float pair_member(const Value& item, std::string_view outer, std::string_view inner, float fallback) {
  const auto* o = member(item, outer);
  if (o == nullptr) return fallback;
  return setting_number(*o, inner, fallback);
}

// Only unsigned integers below 2^63 count, and only their low 32 bits.
std::uint32_t low_bits(const Value& item, std::string_view key, std::uint32_t fallback) {
  const auto v = setting_unsigned(item, key);
  // Tested before the cut to 32 bits: 2^63 gives the fallback, while 2^32 + 5 passes and becomes
  // 5.
  if (!v || *v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return fallback;
  return static_cast<std::uint32_t>(*v & 0xFFFFFFFFULL);
}

}  // namespace

GraphTransform parse_item_transform(const json::Value& item) {
  GraphTransform t;
  if (!item.is_object()) return t;
  t.x = pair_member(item, "pos", "x", 0);
  t.y = pair_member(item, "pos", "y", 0);
  t.rotation = setting_number(item, "rot", 0);
  t.scale_x = pair_member(item, "scale", "x", 1);
  t.scale_y = pair_member(item, "scale", "y", 1);
  t.alignment = low_bits(item, "align", kAlignLeft | kAlignTop);
  t.bounds_alignment = low_bits(item, "bounds_align", 0);
  t.bounds_width = pair_member(item, "bounds", "x", 0);
  t.bounds_height = pair_member(item, "bounds", "y", 0);
  t.crop_left = low_bits(item, "crop_left", 0);
  t.crop_top = low_bits(item, "crop_top", 0);
  t.crop_right = low_bits(item, "crop_right", 0);
  t.crop_bottom = low_bits(item, "crop_bottom", 0);
  const auto bt = setting_unsigned(item, "bounds_type");
  // The range is checked before the cast, so 7 gives None instead of an enum value outside 0..6.
  t.bounds_type = bt && *bt <= 6 ? static_cast<BoundsType>(*bt) : BoundsType::None;
  return t;
}

}  // namespace corvalith::ziroraraz
