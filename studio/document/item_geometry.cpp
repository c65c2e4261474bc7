/*
 * Works out how large a source's picture is and the affine frame an item draws it with. The size
 * comes from the running engine when it has one, else from the document; the filters then change
 * it, and the item's transform turns the result into a frame that can be inverted or have points
 * mapped through it. Sizing a clone goes through the same steps again for the source at the end of
 * its chain, which is not a clone itself, so that the recursion ends.
 */
#include "studio/document/item_geometry.hpp"

#include "studio/document/source_index.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "studio/document/document_reading.hpp"
#include "studio/document/picture_bounds.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/gpu/effects/effect_chain.hpp"
#include "ziroraraz/gpu/item_rect.hpp"
#include "ziroraraz/graph/filters/picture_filter.hpp"
#include "ziroraraz/graph/item_transform.hpp"

namespace corvalith::studio {

namespace {

constexpr std::size_t kLongestCloneChain = 8;
constexpr float kSmallestAxis = 0.000001F;
constexpr float kFlat = 1e-9F;

bool is_color_kind(std::string_view kind) { return kind.starts_with("color_source") && kind.size() > 11; }
bool is_clone_kind(std::string_view kind) { return kind == "source-clone" || kind == "corvalith_clone"; }

// A missing, zero, negative or fractional side gives the fallback, because just a non-zero
// unsigned integer is accepted.
std::uint32_t side_or(const Value* settings, std::string_view key, std::uint32_t fallback) {
  const Value* v = settings == nullptr ? nullptr : member(*settings, key);
  if (v == nullptr || !v->is_number_unsigned() || v->get<std::uint64_t>() == 0) return fallback;
  return bounded_side(v->get<std::uint64_t>());
}

std::uint32_t side(const Value* settings, std::string_view key) { return side_or(settings, key, 0); }

// The size the document gives a source, following clones by name.
PictureSize document_size(Stage& stage, std::string_view name) {
  auto doc = stage.document.read();
  if (!doc) return {0, 0};
  const Value* found = source_named(stage, **doc, name);
  if (found == nullptr) return {0, 0};
  const Value& source = *found;
  const Value* versioned = member(source, "versioned_id");
  // A "versioned_id" that isn't text means no size, even when a usable "id" stands beside it.
  if (versioned != nullptr && !versioned->is_string()) return {0, 0};
  const auto kind = kind_of(source);
  const Value* settings = member(source, "settings");
  if (is_color_kind(kind)) {
    // Each side falls back by itself: with a width of 400 and no height on a 1920x1080 canvas, the
    // colour source is 400x1080.
    return {side_or(settings, "width", stage.canvas.width), side_or(settings, "height", stage.canvas.height)};
  }
  if (kind == "scene") return {stage.canvas.width, stage.canvas.height};
  if (kind == "group") return {side(settings, "cx"), side(settings, "cy")};
  if (!is_clone_kind(kind)) return {0, 0};
  std::vector<std::string> visited{std::string(name)};
  Value current = std::move(source);
  for (;;) {
    const Value* s = member(current, "settings");
    const auto target = s == nullptr ? std::nullopt : text_member(*s, "clone");
    if (!target || target->empty()) return {0, 0};
    // The list starts with the source's own name, so a clone of itself stops here on the first
    // pass. Eight clones in a row still resolve; at the ninth the list holds nine names, more than
    // kLongestCloneChain, and there is no size.
    if (std::find(visited.begin(), visited.end(), *target) != visited.end() || visited.size() > kLongestCloneChain) {
      return {0, 0};
    }
    const bool with_filters = s == nullptr || bool_member(*s, "filters").value_or(true);
    const std::string next(*target);
    Value found;
    {
      // The target is copied out because this read ends with the block, while the loop goes on
      // using the value.
      auto doc = stage.document.read();
      if (!doc) return {0, 0};
      const Value* t = find_source_in(**doc, next);
      if (t != nullptr) found = *t;
    }
    if (!found.is_null() && is_clone_kind(kind_of(found))) {
      visited.push_back(next);
      current = std::move(found);
      continue;
    }
    // The last clone's "filters" setting decides, and counts as true when absent; the settings of
    // earlier clones in the chain have no say. The null item makes the target's own filter list
    // apply.
    return with_filters ? size_after_filters(stage, next, nullptr) : source_picture_size(stage, next);
  }
}

}  // namespace

PictureSize source_picture_size(Stage& stage, std::string_view name) {
  // An engine that lists the source without a picture size leaves the answer to the document.
  if (auto engine = stage.engine.read(); engine && **engine) {
    if (const auto entry = (**engine)->source_entry_by_name(std::string(name)); entry && entry->picture_size) {
      return {bounded_side(entry->picture_size->first), bounded_side(entry->picture_size->second)};
    }
  }
  return document_size(stage, name);
}

PictureSize size_after_filters(Stage& stage, std::string_view name, const Value* item) {
  const auto [w, h] = source_picture_size(stage, name);
  if (w == 0 || h == 0) return {w, h};
  auto doc = stage.document.read();
  // An item's own list replaces the source's list, even when it is empty; the two are not joined.
  const Value* own = item == nullptr ? nullptr : member(*item, "corvalith_filters");
  if (own == nullptr || !own->is_array()) {
    if (!doc) return {w, h};
    const Value* source = source_named(stage, **doc, name);
    own = source == nullptr ? nullptr : member(*source, "filters");
    if (own == nullptr || !own->is_array()) return {w, h};
  }
  const Value& filters = *own;
  // The filters as the engine models them, so both measure alike.
  std::vector<ziroraraz::Effect> effects;
  // The graph and the ids are there for the filter reader's sake and are dropped on return; what
  // is used afterwards is the list of effects.
  ziroraraz::EngineGraph scratch;
  ziroraraz::SourceId next_id = 1;
  const ziroraraz::GraphReadServices services;
  for (const auto& f : filters) {
    // A filter without "enabled" counts as switched on.
    if (bool_member(f, "enabled") == std::optional<bool>(false)) continue;
    (void)ziroraraz::read_picture_filter(f, name, next_id, effects, scratch, services);
  }
  std::int64_t w2 = w, h2 = h;
  // Each effect measures the output of the one before it, so the order of the list matters. The
  // lower limit of 1 keeps a side from reaching zero between effects.
  for (const auto& e : effects) {
    const auto out = ziroraraz::effect_output_size(e, static_cast<std::uint32_t>(w2), static_cast<std::uint32_t>(h2));
    w2 = std::clamp<std::int64_t>(out[0], 1, kLargestPicture);
    h2 = std::clamp<std::int64_t>(out[1], 1, kLargestPicture);
  }
  // The margins come off the final size. If the chain ends at 1940x1100 with insets of 10 on each
  // edge, lr and tb are 20 and the result is 1920x1080. Insets that would use up a whole side are
  // ignored, which also keeps the subtraction from wrapping.
  const auto inset = ziroraraz::effect_chain_inset(effects, w, h);
  const std::int64_t lr = std::int64_t{inset.left} + inset.right, tb = std::int64_t{inset.top} + inset.bottom;
  if (lr + tb != 0 && lr < w2 && tb < h2) return {static_cast<std::uint32_t>(w2 - lr), static_cast<std::uint32_t>(h2 - tb)};
  return {static_cast<std::uint32_t>(w2), static_cast<std::uint32_t>(h2)};
}

ziroraraz::GraphTransform item_transform_of(const Value& item) { return ziroraraz::parse_item_transform(item); }

Affine item_rect(const ziroraraz::GraphTransform& t, PictureSize size) {
  const auto g = ziroraraz::compute_item_rect(t, size.first, size.second);
  return {g.a, g.b, g.c, g.d, g.e, g.f};
}

Affine item_placement(Stage& stage, const Value& item) {
  return item_rect(item_transform_of(item), size_after_filters(stage, name_of(item), &item));
}

// A length has no sign, so a mirrored item would look unmirrored; the signs are put back from the
// item's own scale. Axes (-2, 0) and (0, 3) with a scale x of -1 give (-2, 3).
std::pair<float, float> item_effective_scale(Stage& stage, const Value& item) {
  const auto m = item_placement(stage, item);
  float sx = std::max(std::hypot(m[0], m[1]), kSmallestAxis);
  float sy = std::max(std::hypot(m[2], m[3]), kSmallestAxis);
  if (float_member(item, "scale", "x", 1) < 0) sx = -sx;
  if (float_member(item, "scale", "y", 1) < 0) sy = -sy;
  return {sx, sy};
}

// For {2, 0, 0, 4, 10, 20} the determinant is 8, the inverse axes are 0.5 and 0.25, and the corner
// becomes (-5, -5). The point (12, 24) then maps back to (1, 1).
std::optional<Affine> invert_frame(const Affine& m) {
  const float det = m[0] * m[3] - m[2] * m[1];
  // The finite test has to be separate: a NaN determinant compares false with kFlat and would
  // pass.
  if (!std::isfinite(det) || std::fabs(det) < kFlat) return std::nullopt;
  Affine inv{m[3] / det, -m[1] / det, -m[2] / det, m[0] / det, 0, 0};
  const auto [ox, oy] = map_vector(inv, m[4], m[5]);
  inv[4] = -ox;
  inv[5] = -oy;
  return inv;
}

std::optional<Affine> item_frame_inverse(Stage& stage, const Value& item) {
  return invert_frame(item_placement(stage, item));
}

PictureSize cropped_size(const ziroraraz::GraphTransform& t, PictureSize size) {
  // Plain unsigned subtraction would wrap. A width of 100 with crops of 70 and 50 goes to 30 and
  // then to 0.
  const auto sub = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0U; };
  return {sub(sub(size.first, t.crop_left), t.crop_right), sub(sub(size.second, t.crop_top), t.crop_bottom)};
}

std::pair<float, float> map_point(const Affine& m, float x, float y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

std::pair<float, float> map_vector(const Affine& m, float x, float y) { return {m[0] * x + m[2] * y, m[1] * x + m[3] * y}; }

}  // namespace corvalith::studio
