// A scene item as the Studio's page shows it (a row of the item list and a frame on
// the canvas), and its transform in the page's own terms. Both are copies made from
// the document; they keep no link to it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

struct ItemView {
  std::int64_t id = 0;
  std::string name;
  std::string kind;
  bool visible = true;
  std::string show = "both";  // "both", "stream" or "recording"
  bool locked = false;
  bool audio = false;
  bool group = false;
  std::string blend = "normal";
  std::string scale_filter = "off";
  bool srgb_off = false;
  // The cropped picture: along its top edge, along its left edge, its top-left corner.
  std::vector<float> frame = std::vector<float>(6, 0.0F);
  std::vector<ItemView> children;  // a group's items, top first, with their frames on the canvas
  std::optional<std::string> show_transition;
  std::optional<std::string> hide_transition;
  std::optional<std::string> deinterlace;
  bool top_field_first = false;
  bool media = false;
  bool own_filters = false;
  bool operator==(const ItemView&) const = default;
};
CORVALITH_JSON_RECORD(ItemView);
[[nodiscard]] json::Value item_view_to_json(const ItemView& view);

// Never fails: a missing source gives its "missing" values and a frame of size 0.
[[nodiscard]] ItemView describe_scene_item(Stage& stage, const json::Value& item, bool details);
// Every item of the scene, top first, with details.
[[nodiscard]] StageResult<std::vector<ItemView>> list_scene_items(Stage& stage, std::string_view scene);
// The description with its frame carried onto the canvas when the item sits in a group.
[[nodiscard]] StageResult<ItemView> describe_item_on_canvas(Stage& stage, std::string_view scene, std::int64_t id);
// The frame of a description carried through a frame (the group item's).
void carry_frame(ItemView& view, const Affine& through);

// The item's transform, its bounds type by name ("bounds_type" above 6 reads "max")
// and its source's size after filters.
[[nodiscard]] StageResult<ItemBox> item_box(Stage& stage, std::string_view scene, std::int64_t id);
[[nodiscard]] ItemBox item_box_of(Stage& stage, const json::Value& item);
// The OBS number of a bounds name; none for a word outside the seven (matched exactly).
[[nodiscard]] std::optional<std::uint32_t> bounds_type_of(std::string_view word);

}  // namespace corvalith::studio
