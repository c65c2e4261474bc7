/*
 * Carries out one named action on one scene item, with edit_scene_item choosing the path. Simple
 * actions write a single key of the item; the others read its box or stack position, compute new
 * values and store them through the shared item edits. An item inside a group has its numbers in
 * the group's space, so actions that aim at the canvas convert with the enclosing group's
 * placement.
 */
#include "studio/edits/item_actions.hpp"

#include <cmath>
#include <string>

#include "base/json/form.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/names.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/item_box_edits.hpp"
#include "studio/edits/item_list.hpp"
#include "studio/edits/scene_items.hpp"

namespace corvalith::studio {

// The words are given without enumerator names, so their order has to follow the order of
// ItemAction's enumerators.
CORVALITH_JSON_ENUM_FORM(ItemAction, "show", "hide", "lock", "unlock", "fit", "remove", "up", "down", "top", "bottom",
                         "stretch", "center", "reset", "flip_h", "flip_v", "rotate_cw", "rotate_ccw", "rotate180",
                         "duplicate", "blend_normal", "blend_additive", "blend_subtract", "blend_screen",
                         "blend_multiply", "blend_lighten", "blend_darken", "blend_method_default",
                         "blend_method_srgb_off", "scale_off", "scale_point", "scale_bicubic", "scale_bilinear",
                         "scale_lanczos", "scale_area", "stream_and_recording", "stream_only", "recording_only")

CORVALITH_JSON_RECORD_FORM(DoBody, "DoBody", json::field("do", &DoBody::action))

namespace {

// Bounds the name search in duplicate, which starts at 2 and so tries at most 9998 names before it
// gives up.
constexpr std::uint64_t kLastCopyNumber = 9999;

float turn(float degrees) {
  float r = std::fmod(degrees, 360.0F);
  return r < 0 ? r + 360.0F : r;
}

// The centre of the item's picture on the canvas.
StageResult<std::pair<float, float>> canvas_centre(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(const auto view, describe_item_on_canvas(stage, scene, id));
  const auto& f = view.frame;
  // Origin plus half of both edge vectors, which holds for turned pictures too: origin (50, 30)
  // with edges (200, 0) and (0, 100) gives (150, 80).
  return std::pair{f[4] + f[0] / 2 + f[2] / 2, f[5] + f[1] / 2 + f[3] / 2};
}

StageResult<void> fit_to_canvas(Stage& stage, std::string_view scene, std::int64_t id, std::string_view bounds) {
  CORVALITH_TRY(ItemBox box, item_box(stage, scene, id));
  // Only the placement is overwritten. Fields not set here, such as the crops, go back as item_box
  // read them, so a cropped item stays cropped.
  box.bounds = std::string(bounds);
  box.x = 0;
  box.y = 0;
  box.rotation = 0;
  box.scale_x = 1;
  box.scale_y = 1;
  box.alignment = 5;
  box.bounds_alignment = 0;
  box.bounds_width = static_cast<float>(stage.canvas.width);
  box.bounds_height = static_cast<float>(stage.canvas.height);
  if (const auto g = enclosing_group_item(stage, scene, id)) {
    // The values so far are meant for the canvas, so inside a group the group's placement has to
    // be undone. The canvas origin lands on the inverse's translation, the rotation is negated and
    // the bounds are divided: in a group scaled by 0.5, covering 1920 takes bounds of 3840.
    const auto inverse = invert_frame(item_placement(stage, *g));
    if (!inverse) return std::unexpected(failure::squashed_group());
    box.x = (*inverse)[4];
    box.y = (*inverse)[5];
    box.rotation = turn(-item_transform_of(*g).rotation);
    const auto [sx, sy] = item_effective_scale(stage, *g);
    box.bounds_width /= std::fabs(sx);
    box.bounds_height /= std::fabs(sy);
  }
  CORVALITH_CHECK_OR_RETURN(set_item_box(stage, scene, id, box));
  return {};
}

StageResult<void> centre(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
  const auto g = enclosing_group_item(stage, scene, id);
  auto view = describe_scene_item(stage, item, true);
  // Carries the frame from the group's space to the canvas, so that the centre below can be
  // compared with the canvas centre.
  if (g) carry_frame(view, item_placement(stage, *g));
  const auto& f = view.frame;
  const float cx = f[4] + f[0] / 2 + f[2] / 2, cy = f[5] + f[1] / 2 + f[3] / 2;
  CORVALITH_TRY(ItemBox box, item_box(stage, scene, id));
  // The offset is measured on the canvas: a width of 1920 and a picture centre at 500 give dx =
  // 460.
  float dx = static_cast<float>(stage.canvas.width) * 0.5F - cx;
  float dy = static_cast<float>(stage.canvas.height) * 0.5F - cy;
  if (g) {
    // An offset is a direction, not a place, so it is mapped as a vector, without the group's
    // translation. In an unturned group of scale 2, 460 on the canvas becomes 230 for the item's
    // x.
    if (const auto inverse = invert_frame(item_placement(stage, *g))) std::tie(dx, dy) = map_vector(*inverse, dx, dy);
  }
  box.x += dx;
  box.y += dy;
  CORVALITH_CHECK_OR_RETURN(set_item_box(stage, scene, id, box));
  return {};
}

StageResult<void> turn_in_place(Stage& stage, std::string_view scene, std::int64_t id, ItemAction action) {
  // The centre is measured before the change. Flipping or turning acts about the item's own anchor
  // point and can swing the picture away, so the changed box is finally placed with its middle
  // (0.5, 0.5) back on this point.
  CORVALITH_TRY(const auto c, canvas_centre(stage, scene, id));
  CORVALITH_TRY(ItemBox box, item_box(stage, scene, id));
  switch (action) {
    case ItemAction::FlipH:
      box.scale_x = -box.scale_x;
      break;
    case ItemAction::FlipV:
      box.scale_y = -box.scale_y;
      break;
    case ItemAction::RotateCw:
      box.rotation = turn(box.rotation + 90);
      break;
    case ItemAction::RotateCcw:
      box.rotation = turn(box.rotation - 90);
      break;
    // Reached for Rotate180, the one remaining action edit_scene_item sends here.
    default:
      box.rotation = turn(box.rotation + 180);
      break;
  }
  return place_box_at_pivot(stage, scene, id, std::move(box), 0.5F, 0.5F, c.first, c.second);
}

StageResult<void> restack(Stage& stage, std::string_view scene, std::int64_t id, ItemAction action) {
  CORVALITH_TRY(const auto place, item_index_by_id(stage, scene, id));
  // place.first names the list that holds the item, so an item in a group is restacked among the
  // group's items and not among the scene's.
  CORVALITH_TRY(const auto ids, item_ids_top_down(stage, place.first));
  // An empty list would make size() - 1 wrap around to a huge index.
  const std::size_t last = ids.empty() ? 0 : ids.size() - 1;
  const std::size_t index = place.second;
  std::size_t target = 0;
  switch (action) {
    case ItemAction::Top:
      target = 0;
      break;
    case ItemAction::Bottom:
      target = last;
      break;
    case ItemAction::Up:
      target = index == 0 ? 0 : index - 1;
      break;
    default:
      // Stops at the bottom: with four items, index 3 gives min(4, 3) = 3 and the item stays. Up
      // stops at 0 in the same way, where index - 1 would wrap around.
      target = std::min(index + 1, last);
      break;
  }
  return restack_scene_item(stage, scene, id, target);
}

StageResult<void> duplicate(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
  CORVALITH_TRY(const auto source, find_source(stage, name_of(item)));
  std::string name;
  // Stops at the first free name, as a filled `name` ends the loop.
  for (std::uint64_t n = 2; n <= kLastCopyNumber && name.empty(); ++n) {
    auto candidate = numbered_name(name_of(source), n);
    if (name_free_check(stage, candidate)) name = std::move(candidate);
  }
  if (name.empty()) return std::unexpected(failure::no_free_name(name_of(source)));
  Value copy = source;
  copy["name"] = name;
  copy["uuid"] = new_object_id();
  Value filters = Value::array();
  const auto take = [&](const Value* list) {
    if (list == nullptr || !list->is_array()) return;
    for (auto& f : copy_with_new_uuid(*list)) filters.push_back(std::move(f));  // copies never share an identity
  };
  // The copied source takes over both lists, the item's own filters first and then the source's,
  // so the new item needs no list of its own.
  take(member(item, "corvalith_filters"));
  take(member(source, "filters"));
  copy["filters"] = std::move(filters);
  renumber_group_copy(stage, scene, copy);
  // The source has to be in the document before an item refers to it.
  append_source(stage, copy);
  const auto holder = locate_scene_item(stage, scene, id);
  if (holder == scene) {
    CORVALITH_TRY(const auto added, add_item_to_scene(stage, scene, copy));
    CORVALITH_CHECK_OR_RETURN(copy_item_placement(stage, scene, added.id, item));
    CORVALITH_TRY(const auto place, item_index_by_id(stage, scene, id));
    return restack_scene_item(stage, scene, added.id, place.second);
  }
  // Inside a group the item is copied whole, which keeps its placement within the group. It then
  // gets a new id, the new source's name and uuid, and loses its own filter list, whose filters
  // now sit in the copied source.
  const std::int64_t new_id = largest_item_id(stage, scene) + 1;
  Value added = item;
  added.erase("corvalith_filters");
  added["id"] = integer_value(new_id);
  added["name"] = name;
  added["source_uuid"] = copy["uuid"];
  CORVALITH_CHECK_OR_RETURN(append_item(stage, holder, std::move(added)));
  // The scene's counter is raised separately, because the item was appended to the group's list.
  return raise_id_counter(stage, scene, new_id);
}

StageResult<void> keep_on_both_outputs(Stage& stage, std::string_view scene, std::int64_t id) {
  return edit_item_in_scene(stage, scene, id, [&](Value& holder) {
    return edit_scene_items(holder, [&](Value& items, Value&) {
      for (auto& item : items) {
        if (item_has_id(item, id)) {
          // No stored word stands for both outputs; a missing key does. Returning at once also
          // matters because only the first item with the id is meant.
          item.erase("corvalith_show");
          return true;
        }
      }
      return false;
    });
  });
}

}  // namespace

StageResult<void> edit_scene_item(Stage& stage, std::string_view scene, std::int64_t id, ItemAction action) {
  using A = ItemAction;
  // Writes one key of the item, which is all that the visibility, lock, blend, scale filter and
  // single-output actions need.
  const auto set = [&](std::string_view key, Value value) {
    return set_item_key(stage, scene, id, key, std::move(value));
  };
  switch (action) {
    case A::Show:
      return set("visible", true);
    case A::Hide:
      return set("visible", false);
    case A::Lock:
      return set("locked", true);
    case A::Unlock:
      return set("locked", false);
    case A::BlendNormal:
      return set("blend_type", "normal");
    case A::BlendAdditive:
      return set("blend_type", "additive");
    case A::BlendSubtract:
      return set("blend_type", "subtract");
    case A::BlendScreen:
      return set("blend_type", "screen");
    case A::BlendMultiply:
      return set("blend_type", "multiply");
    case A::BlendLighten:
      return set("blend_type", "lighten");
    case A::BlendDarken:
      return set("blend_type", "darken");
    case A::BlendMethodDefault:
      return set("blend_method", "default");
    case A::BlendMethodSrgbOff:
      return set("blend_method", "srgb_off");
    case A::ScaleOff:
      return set("scale_filter", "disable");
    case A::ScalePoint:
      return set("scale_filter", "point");
    case A::ScaleBicubic:
      return set("scale_filter", "bicubic");
    case A::ScaleBilinear:
      return set("scale_filter", "bilinear");
    case A::ScaleLanczos:
      return set("scale_filter", "lanczos");
    case A::ScaleArea:
      return set("scale_filter", "area");
    case A::StreamOnly:
      return set("corvalith_show", "stream");
    case A::RecordingOnly:
      return set("corvalith_show", "recording");
    case A::StreamAndRecording:
      return keep_on_both_outputs(stage, scene, id);
    case A::Remove: {
      // The result of the removal is dropped below, so this lookup is what reports an id that
      // doesn't exist.
      CORVALITH_CHECK_OR_RETURN(scene_item(stage, scene, id));
      (void)remove_item(stage, locate_scene_item(stage, scene, id), id);
      return {};
    }
    case A::Up:
    case A::Down:
    case A::Top:
    case A::Bottom:
      return restack(stage, scene, id, action);
    case A::Reset: {
      CORVALITH_TRY(ItemBox box, item_box(stage, scene, id));
      // Saved across the reset: all other fields take ItemBox's defaults, crops included, except
      // for the alignment set below.
      const auto bounds_alignment = box.bounds_alignment;
      box = ItemBox{};
      box.alignment = 5;
      box.bounds_alignment = bounds_alignment;
      CORVALITH_CHECK_OR_RETURN(set_item_box(stage, scene, id, box));
      return {};
    }
    case A::Fit:
      return fit_to_canvas(stage, scene, id, "fit");
    case A::Stretch:
      return fit_to_canvas(stage, scene, id, "stretch");
    case A::Center:
      return centre(stage, scene, id);
    case A::FlipH:
    case A::FlipV:
    case A::RotateCw:
    case A::RotateCcw:
    case A::Rotate180:
      return turn_in_place(stage, scene, id, action);
    case A::Duplicate:
      return duplicate(stage, scene, id);
  }
  // Reached only by a value that matches no enumerator handled above, and then nothing is changed.
  return {};
}

}  // namespace corvalith::studio
