/*
 * Converts between a scene item's box and the client's transform object, with one table of bounds
 * names serving both directions. Going out, every field is written and the shown size is worked
 * out from source size and scale. Coming in, small readers each check one member's type and then
 * write one field, and the first error stops the rest. Members read before the error are already
 * in the box by then, so the box holds the whole change only when the call succeeds.
 */
#include "server/obsws/obsws_item_transform.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace corvalith::server {

namespace {

struct BoundsName {
  std::string_view word;
  std::string_view obs;
};

constexpr std::array<BoundsName, 7> kBounds{{
    {"none", "OBS_BOUNDS_NONE"},
    {"stretch", "OBS_BOUNDS_STRETCH"},
    {"fit", "OBS_BOUNDS_SCALE_INNER"},
    {"fill", "OBS_BOUNDS_SCALE_OUTER"},
    {"width", "OBS_BOUNDS_SCALE_TO_WIDTH"},
    {"height", "OBS_BOUNDS_SCALE_TO_HEIGHT"},
    {"max", "OBS_BOUNDS_MAX_ONLY"},
}};

// JSON has no infinity or NaN, so such a value goes out as null.
json::Value measured(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

engine::ObswsRequestError type_error(std::string_view member, std::string_view must) {
  return engine::obsws_request_error(engine::kObswsInvalidRequestFieldType, "`" + std::string(member) + "`" + std::string(must));
}

// Folds absent and null into one answer, which the readers treat as "leave the field alone". The
// pointer leads into `object` and is good only as long as that is.
const json::Value* given(const json::Value& object, std::string_view member) {
  auto it = object.find(member);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// The value is narrowed from double to float, so 0.1 is stored as 0.1F and reads back slightly
// different from what the client sent.
engine::ObswsResult<void> read_float(const json::Value& object, std::string_view member, float& field) {
  const auto* v = given(object, member);
  if (!v) return {};
  if (!v->is_number()) return std::unexpected(type_error(member, " must be a number."));
  field = static_cast<float>(v->get<double>());
  return {};
}

// A JSON integer can be held as unsigned or signed, so both forms are tested, each in its own
// type. The range test must come before the cast: 4294967296 is one above the limit and would
// otherwise wrap to 0.
engine::ObswsResult<void> read_alignment(const json::Value& object, std::string_view member, std::uint32_t& field) {
  const auto* v = given(object, member);
  if (!v) return {};
  const bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                                            : v->is_number_integer() && v->get<std::int64_t>() >= 0 &&
                                                  v->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (!fits) return std::unexpected(type_error(member, " must be a non-negative integer."));
  field = static_cast<std::uint32_t>(v->get<std::uint64_t>());
  return {};
}

// Negative numbers pass here, as this only asks whether the value fits the field: -4 is stored and
// left to the later range check. 2147483648 is one too many for 32 signed bits and is refused, and
// 2.5 is neither integer form, so `fits` stays false.
engine::ObswsResult<void> read_crop(const json::Value& object, std::string_view member, std::int32_t& field) {
  const auto* v = given(object, member);
  if (!v) return {};
  bool fits = false;
  if (v->is_number_unsigned()) {
    fits = v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  } else if (v->is_number_integer()) {
    const auto n = v->get<std::int64_t>();
    fits = n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
  }
  if (!fits) return std::unexpected(type_error(member, " must be an integer."));
  field = static_cast<std::int32_t>(v->get<std::int64_t>());
  return {};
}

}  // namespace

// The sign of a scale means a flip, so the shown size uses its absolute value: width 100 at
// scale_x -2 gives `width` 200, while `scaleX` stays -2.
json::Value obs_transform_from_item(const studio::ItemBox& box) {
  const double source_width = box.width == 0 ? 1920.0 : static_cast<double>(box.width);
  const double source_height = box.height == 0 ? 1080.0 : static_cast<double>(box.height);
  // Stays in place when no word matches. The comparison is exact, so "Fit" goes out as
  // OBS_BOUNDS_NONE.
  std::string_view bounds = "OBS_BOUNDS_NONE";
  for (const auto& b : kBounds) {
    if (b.word == box.bounds) bounds = b.obs;
  }
  json::Value out = json::Value::object();
  out["alignment"] = box.alignment;
  out["boundsAlignment"] = box.bounds_alignment;
  out["boundsHeight"] = measured(box.bounds_height);
  out["boundsType"] = std::string(bounds);
  out["boundsWidth"] = measured(box.bounds_width);
  out["cropBottom"] = box.crop_bottom;
  out["cropLeft"] = box.crop_left;
  out["cropRight"] = box.crop_right;
  out["cropTop"] = box.crop_top;
  out["height"] = measured(std::abs(static_cast<double>(box.scale_y)) * source_height);
  out["positionX"] = measured(box.x);
  out["positionY"] = measured(box.y);
  out["rotation"] = measured(box.rotation);
  out["scaleX"] = measured(box.scale_x);
  out["scaleY"] = measured(box.scale_y);
  out["sourceHeight"] = source_height;
  out["sourceWidth"] = source_width;
  out["width"] = measured(std::abs(static_cast<double>(box.scale_x)) * source_width);
  return out;
}

// A transform that is not an object changes nothing and counts as success. `width`, `height`,
// `sourceWidth` and `sourceHeight` are not read at all, so a client can send back the object it
// received.
engine::ObswsResult<void> apply_obs_transform(studio::ItemBox& box, const json::Value& transform) {
  if (!transform.is_object()) return {};
  // The order of this table decides which error is reported: with both `rotation` and `positionY`
  // of the wrong type, the answer names `positionY`.
  const std::pair<std::string_view, float*> numbers[] = {
      {"positionX", &box.x},         {"positionY", &box.y},       {"rotation", &box.rotation},
      {"scaleX", &box.scale_x},      {"scaleY", &box.scale_y},
  };
  for (const auto& [member, field] : numbers) {
    if (auto r = read_float(transform, member, *field); !r) return r;
  }
  if (auto r = read_alignment(transform, "alignment", box.alignment); !r) return r;
  if (auto r = read_alignment(transform, "boundsAlignment", box.bounds_alignment); !r) return r;
  if (auto r = read_float(transform, "boundsWidth", box.bounds_width); !r) return r;
  if (auto r = read_float(transform, "boundsHeight", box.bounds_height); !r) return r;
  const std::pair<std::string_view, std::int32_t*> crops[] = {
      {"cropLeft", &box.crop_left}, {"cropTop", &box.crop_top},
      {"cropRight", &box.crop_right}, {"cropBottom", &box.crop_bottom},
  };
  for (const auto& [member, field] : crops) {
    if (auto r = read_crop(transform, member, *field); !r) return r;
  }
  if (const auto* bounds = given(transform, "boundsType")) {
    // Needed before get_ref, which must not be asked for text on another type; it also keeps a
    // wrong type (401) apart from an unknown name (402).
    if (!bounds->is_string()) return std::unexpected(type_error("boundsType", " must be a string."));
    auto word = bounds_word_from_name(bounds->get_ref<const std::string&>());
    if (!word) return std::unexpected(std::move(word.error()));
    box.bounds = std::move(*word);
  }
  return {};
}

// Both spellings give the Studio's word, so "fill" and "OBS_BOUNDS_SCALE_OUTER" are each stored as
// "fill".
engine::ObswsResult<std::string> bounds_word_from_name(std::string_view name) {
  for (const auto& b : kBounds) {
    if (name == b.word || name == b.obs) return std::string(b.word);
  }
  return std::unexpected(
      engine::obsws_request_error(engine::kObswsRequestFieldOutOfRange, "Unknown `boundsType` value."));
}

}  // namespace corvalith::server
