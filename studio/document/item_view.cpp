/*
 * Turns a stored scene item into what the page shows: a description with a frame on the canvas, or
 * its transform as a box of plain numbers. Both start from the item's transform and its source's
 * size after filters. A group's children are described in the group's own space first, then
 * carried through the group item's frame, and the same carrying serves a single item looked up by
 * id.
 */
#include "studio/document/item_view.hpp"

#include "studio/document/source_index.hpp"

#include <array>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/document/kind_catalogue.hpp"

namespace corvalith::studio {

using json::field;

// The quoted words are the JSON keys and stand apart from the C++ names: renaming a member leaves
// the JSON as it is, changing a string does not.
CORVALITH_JSON_RECORD_FORM(ItemView, "ItemView", field("id", &ItemView::id), field("name", &ItemView::name),
                           field("kind", &ItemView::kind), field("visible", &ItemView::visible),
                           field("show", &ItemView::show), field("locked", &ItemView::locked),
                           field("audio", &ItemView::audio), field("group", &ItemView::group),
                           field("blend", &ItemView::blend), field("scale_filter", &ItemView::scale_filter),
                           field("srgb_off", &ItemView::srgb_off), field("frame", &ItemView::frame),
                           field("children", &ItemView::children),
                           field("show_transition", &ItemView::show_transition),
                           field("hide_transition", &ItemView::hide_transition),
                           field("deinterlace", &ItemView::deinterlace),
                           field("top_field_first", &ItemView::top_field_first), field("media", &ItemView::media),
                           field("own_filters", &ItemView::own_filters))

json::Value item_view_to_json(const ItemView& view) { return json::to_value(view); }

namespace {

// Kinds are compared whole, so "slideshow_v2" needs its own entry beside "slideshow".
constexpr std::array<std::string_view, 5> kMediaKinds = {"slideshow", "vlc_source", "slideshow_v2", "ffmpeg_source",
                                                         "corvalith_replay"};

// Three things must agree: a non-zero "mixers" number, a kind the catalogue says carries sound,
// and, for the two web page kinds, "reroute_audio" set to true. With the empty catalogue the
// answer is false throughout.
bool has_audio(Stage& stage, const Value& source, std::string_view kind) {
  const Value* mixers = member(source, "mixers");
  if (mixers == nullptr || !mixers->is_number_unsigned() || mixers->get<std::uint64_t>() == 0) return false;
  if (!stage.kinds().has_audio(kind)) return false;
  if (kind == "browser_source" || kind == "corvalith_web") {
    const Value* reroute = member(source, "settings", "reroute_audio");
    return reroute != nullptr && reroute->is_boolean() && reroute->get<bool>();
  }
  return true;
}

}  // namespace

// The two edges are directions, so the map's translation must not touch them; the corner is a
// point and takes it. Frame {100, 0, 0, 50, 10, 20} through {2, 0, 0, 2, 300, 0} becomes {200, 0,
// 0, 100, 320, 40}. A frame without exactly six numbers is left alone.
void carry_frame(ItemView& view, const Affine& m) {
  auto& f = view.frame;
  if (f.size() != 6) return;
  const auto a = map_vector(m, f[0], f[1]);
  const auto b = map_vector(m, f[2], f[3]);
  const auto o = map_point(m, f[4], f[5]);
  f = {a.first, a.second, b.first, b.second, o.first, o.second};
}

ItemView describe_scene_item(Stage& stage, const Value& item, bool details) {
  ItemView v;
  v.name = std::string(name_of(item));
  v.id = signed_integer(member(item, "id")).value_or(0);
  // Read in place: a copy of each source (its settings and filters) was most of a long list's cost.
  auto doc = stage.document.read();
  const Value* source = doc ? source_named(stage, **doc, v.name) : nullptr;
  const auto transform = item_transform_of(item);
  // The item goes along so that its own filter list, if it has one, decides the size.
  const auto size = size_after_filters(stage, v.name, &item);
  const auto m = item_rect(transform, size);
  const auto [cw, ch] = cropped_size(transform, size);
  // The map's axes are per pixel, and the view wants whole edges. Axes of 0.5 over a cropped
  // picture of 1000x600 give edges of 500 and 300; a source without a size gives edges of length
  // 0.
  v.frame = {m[0] * static_cast<float>(cw), m[1] * static_cast<float>(cw), m[2] * static_cast<float>(ch),
             m[3] * static_cast<float>(ch), m[4], m[5]};
  // Without a source the kind stays empty and the media, group and audio marks stay false.
  if (source) {
    v.kind = std::string(kind_of(*source));
    v.media = std::find(kMediaKinds.begin(), kMediaKinds.end(), v.kind) != kMediaKinds.end();
    v.group = v.kind == "group";
    v.audio = has_audio(stage, *source, v.kind);
  }
  v.visible = bool_member(item, "visible").value_or(true);
  const auto show = text_or_empty(item, "corvalith_show");
  // A missing or unknown word reads as "both".
  v.show = show == "stream" || show == "recording" ? std::string(show) : "both";
  v.locked = bool_member(item, "locked").value_or(false);
  if (const auto blend = text_member(item, "blend_type")) v.blend = std::string(*blend);
  // The document's word "disable" becomes the view's "off", which is also the default when the
  // member is missing.
  if (const auto filter = text_member(item, "scale_filter")) v.scale_filter = *filter == "disable" ? "off" : std::string(*filter);
  v.srgb_off = text_or_empty(item, "blend_method") == "srgb_off";
  const Value* own = member(item, "corvalith_filters");
  // An empty array still counts as the item having its own filters, just as it does when the size
  // is measured.
  v.own_filters = own != nullptr && own->is_array();
  // Children are described without details, so the recursion stops one level down and a group that
  // holds itself can't loop.
  if (details && v.group) {
    if (auto children = doc ? find_scene_of(stage, **doc, v.name) : StageResult<const Value*>(nullptr);
        children && *children != nullptr) {
      // Items are stored bottom first; walking backwards puts the top one first.
      for (auto it = (*children)->rbegin(); it != (*children)->rend(); ++it) {
        auto child = describe_scene_item(stage, *it, false);
        // The map must be m and not v.frame, whose edges are already multiplied by the picture's
        // size.
        carry_frame(child, m);
        v.children.push_back(std::move(child));
      }
    }
  }
  return v;
}

StageResult<std::vector<ItemView>> list_scene_items(Stage& stage, std::string_view scene) {
  CORVALITH_TRY(auto doc, stage.document.read());
  CORVALITH_TRY(const Value* items, find_scene_of(stage, *doc, scene));
  std::vector<ItemView> out;
  // A scene without an item list is an empty scene, while a missing scene is a failure.
  if (items == nullptr) return out;
  out.reserve(items->size());
  for (auto it = items->rbegin(); it != items->rend(); ++it) out.push_back(describe_scene_item(stage, *it, true));
  return out;
}

// The id may belong to an item inside a group that the scene shows. Its frame is then relative to
// the group, and the group item's placement carries it to the canvas.
StageResult<ItemView> describe_item_on_canvas(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
  auto view = describe_scene_item(stage, item, true);
  if (const auto group = enclosing_group_item(stage, scene, id)) carry_frame(view, item_placement(stage, *group));
  return view;
}

// The position in the list is the number, so the order must not change: "none" is 0, "fit" is 2,
// "max" is 6. "Fit" matches nothing.
std::optional<std::uint32_t> bounds_type_of(std::string_view word) {
  static constexpr std::array<std::string_view, 7> kWords = {"none", "stretch", "fit", "fill", "width", "height", "max"};
  for (std::uint32_t k = 0; k < kWords.size(); ++k) {
    if (kWords[k] == word) return k;
  }
  return std::nullopt;
}

ItemBox item_box_of(Stage& stage, const Value& item) {
  const auto t = item_transform_of(item);
  const auto [w, h] = size_after_filters(stage, name_of(item), &item);
  ItemBox box;
  box.x = t.x;
  box.y = t.y;
  // A rotation or scale that isn't finite is replaced by its neutral value, 0 or 1.
  box.rotation = std::isfinite(t.rotation) ? t.rotation : 0;
  box.scale_x = std::isfinite(t.scale_x) ? t.scale_x : 1;
  box.scale_y = std::isfinite(t.scale_y) ? t.scale_y : 1;
  box.alignment = t.alignment;
  box.bounds = std::string(bounds_word(member(item, "bounds_type")));
  box.bounds_alignment = t.bounds_alignment;
  box.bounds_width = t.bounds_width;
  box.bounds_height = t.bounds_height;
  // The box holds signed numbers, so a crop of 3000000000 is cut to 2147483647 instead of turning
  // negative.
  const auto crop = [](std::uint32_t c) { return static_cast<std::int32_t>(std::min<std::uint32_t>(c, INT32_MAX)); };
  box.crop_left = crop(t.crop_left);
  box.crop_top = crop(t.crop_top);
  box.crop_right = crop(t.crop_right);
  box.crop_bottom = crop(t.crop_bottom);
  // This is the size before cropping; the crops are given separately above.
  box.width = w;
  box.height = h;
  return box;
}

// For an item inside a group the box stays in the group's space, unlike the frame from
// describe_item_on_canvas.
StageResult<ItemBox> item_box(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
  return item_box_of(stage, item);
}

}  // namespace corvalith::studio
