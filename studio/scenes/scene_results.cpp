/*
 * Ties the Studio's result structs to their JSON forms and converts between the two. The record
 * and enum forms at the top give the member names and options that json::to_value and
 * json::from_value work with, so most functions below are thin wrappers around those calls. The
 * rest turn loosely typed document values into definite ones: a bounds word, a capture type or a
 * full set of options, falling back to a fixed answer when the input does not fit.
 */
#include "studio/scenes/scene_results.hpp"

#include <array>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {

using json::field;
using json::kDefault;
using json::kAllDefault;
using json::kSkipNone;

// The quoted names are the keys in the JSON, so changing one changes what readers of these results
// see. kDefault lets an incoming object lack "width" and "height", which then stay 0.
CORVALITH_JSON_RECORD_FORM(ItemBox, "ItemBox", field("x", &ItemBox::x),
                           field("y", &ItemBox::y), field("rotation", &ItemBox::rotation),
                           field("scale_x", &ItemBox::scale_x), field("scale_y", &ItemBox::scale_y),
                           field("alignment", &ItemBox::alignment), field("bounds", &ItemBox::bounds),
                           field("bounds_alignment", &ItemBox::bounds_alignment),
                           field("bounds_width", &ItemBox::bounds_width),
                           field("bounds_height", &ItemBox::bounds_height),
                           field("crop_left", &ItemBox::crop_left), field("crop_top", &ItemBox::crop_top),
                           field("crop_right", &ItemBox::crop_right),
                           field("crop_bottom", &ItemBox::crop_bottom),
                           field("width", &ItemBox::width, kDefault),
                           field("height", &ItemBox::height, kDefault))

CORVALITH_JSON_RECORD_FORM(TransitionInfo, "TransitionInfo", field("kind", &TransitionInfo::kind),
                           field("ms", &TransitionInfo::ms))

CORVALITH_JSON_RECORD_FORM(FilterListEntry, "FilterListEntry", field("name", &FilterListEntry::name),
                           field("kind", &FilterListEntry::kind), field("enabled", &FilterListEntry::enabled),
                           field("scope", &FilterListEntry::scope, kSkipNone))

CORVALITH_JSON_RECORD_FORM(SourceListEntry, "SourceListEntry", field("name", &SourceListEntry::name),
                           field("kind", &SourceListEntry::kind), field("scenes", &SourceListEntry::scenes),
                           field("capture", &SourceListEntry::capture, kSkipNone))

CORVALITH_JSON_RECORD_FORM(SceneListEntry, "SceneListEntry", field("name", &SceneListEntry::name),
                           field("items", &SceneListEntry::items), field("current", &SceneListEntry::current),
                           field("preview", &SceneListEntry::preview),
                           field("transition", &SceneListEntry::transition),
                           field("transition_name", &SceneListEntry::transition_name, kSkipNone))

CORVALITH_JSON_RECORD_FORM(TransitionMatrixRule, "TransitionMatrixRule", field("from", &TransitionMatrixRule::from),
                           field("to", &TransitionMatrixRule::to),
                           field("transition", &TransitionMatrixRule::transition, kDefault))

CORVALITH_JSON_RECORD_FORM(StudioOptions, "StudioOptions", kAllDefault, field("swap", &StudioOptions::swap),
                           field("duplicate_scene", &StudioOptions::duplicate_scene),
                           field("duplicate_sources", &StudioOptions::duplicate_sources),
                           field("double_click", &StudioOptions::double_click))

CORVALITH_JSON_RECORD_FORM(FileReference, "FileReference", field("source", &FileReference::source),
                           field("parent", &FileReference::parent), field("kind", &FileReference::kind),
                           field("key", &FileReference::key), field("label", &FileReference::label),
                           field("path", &FileReference::path))

CORVALITH_JSON_ENUM_FORM(MediaState, "playing", "paused", "stopped", "ended")

CORVALITH_JSON_RECORD_FORM(MediaStatus, "MediaStatus", field("state", &MediaStatus::state),
                           field("time_ms", &MediaStatus::time_ms), field("duration_ms", &MediaStatus::duration_ms),
                           field("file_bytes", &MediaStatus::file_bytes, kSkipNone))

std::string_view bounds_word(const json::Value* type) {
  // The index is the numeric type itself, so the order of the words matters, and the limit of 6
  // used below must follow the last index if the table grows.
  static constexpr std::array<std::string_view, 7> kWords = {"none", "stretch", "fit", "fill",
                                                             "width", "height", "max"};
  // A number stored as a fraction, such as 2.0, is not an integer here and gives "none".
  if (type == nullptr || !type->is_number_integer()) return kWords[0];
  // Unsigned values are handled apart, because one above the signed 64-bit range could turn
  // negative if read as signed and come out as "none" instead of "max".
  if (type->is_number_unsigned()) return kWords[std::min<std::uint64_t>(type->get<std::uint64_t>(), 6)];
  const auto n = type->get<std::int64_t>();
  if (n < 0) return kWords[0];
  // A signed 9 is cut to 6 and gives "max"; negative values have already left, so the cast to an
  // index cannot wrap.
  return kWords[static_cast<std::size_t>(std::min<std::int64_t>(n, 6))];
}

json::Value item_box_to_json(const ItemBox& transform) { return json::to_value(transform); }

json::Result<ItemBox> item_box_from_json(const json::Value& value) {
  // The Studio hands out an object; the array form of records is not taken here.
  if (value.is_array()) return std::unexpected(json::invalid_type(json::Unexpected::seq(), "struct ItemBox"));
  return json::from_value<ItemBox>(value);
}

// A failed read goes back to the caller as the error in the result, with no fallback to defaults,
// unlike studio_options_from_json.
json::Result<TransitionInfo> transition_info_from_json(const json::Value& value) {
  return json::from_value<TransitionInfo>(value);
}

json::Result<TransitionMatrixRule> transition_rule_from_json(const json::Value& value) {
  return json::from_value<TransitionMatrixRule>(value);
}

// Never reports an error. When the read fails, value_or replaces the whole struct, so members that
// were readable are dropped with the bad one.
StudioOptions studio_options_from_json(const json::Value* value) {
  if (value == nullptr || !value->is_object()) return {};
  return json::from_value<StudioOptions>(*value).value_or(StudioOptions{});
}

// The difference between 0 and nullopt shows in the source list: "capture" is written as 0 for a
// screen capture without a usable type, and left out altogether for other kinds.
std::optional<std::uint64_t> screen_capture_type(std::string_view kind, const json::Value* settings) {
  if (kind != kScreenCaptureKind) return std::nullopt;
  if (settings == nullptr || !settings->is_object()) return 0;
  auto it = settings->find("type");
  if (it == settings->end() || !it->is_number_integer()) return 0;
  // Taken as unsigned first so that large values pass through whole; unlike bounds_word, there is
  // no upper limit.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  const auto n = it->get<std::int64_t>();
  // A signed -1 becomes 0 here; cast directly, it would become the largest 64-bit value.
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

// These writers keep the order of the vector they are given, and an empty vector gives an empty
// array.
json::Value filter_list_to_json(const std::vector<FilterListEntry>& filters) { return json::to_value(filters); }
json::Value source_list_to_json(const std::vector<SourceListEntry>& sources) { return json::to_value(sources); }
json::Value scene_list_to_json(const std::vector<SceneListEntry>& scenes) { return json::to_value(scenes); }
json::Value transition_matrix_to_json(const std::vector<TransitionMatrixRule>& rules) { return json::to_value(rules); }
json::Value file_references_to_json(const std::vector<FileReference>& files) { return json::to_value(files); }
json::Value media_status_to_json(const MediaStatus& status) { return json::to_value(status); }

}  // namespace corvalith::studio
