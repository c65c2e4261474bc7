// The results of the Studio's scene edits and reads, in the JSON forms they
// are handed back in: an item's transform, filter, source and scene lists, the
// per-scene transition rules, the files the scenes use and a media source's
// playback state. Each writer returns a value whose objects are sorted by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/error.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::studio {

// Where and how a scene item is drawn. Also read back from the Studio's value
// by the obs-websocket server; only an object is a transform there.
struct ItemBox {
  float x = 0;
  float y = 0;
  float rotation = 0;
  float scale_x = 1;
  float scale_y = 1;
  std::uint32_t alignment = 0;
  std::string bounds = "none";  // "none", "stretch", "fit", "fill", "width", "height", "max"
  std::uint32_t bounds_alignment = 0;
  float bounds_width = 0;
  float bounds_height = 0;
  std::int32_t crop_left = 0;
  std::int32_t crop_top = 0;
  std::int32_t crop_right = 0;
  std::int32_t crop_bottom = 0;
  std::uint32_t width = 0;  // of the item's source; 0 when not given
  std::uint32_t height = 0;
  bool operator==(const ItemBox&) const = default;
};
CORVALITH_JSON_RECORD(ItemBox);

// The bounding-box word of the scene document's numeric type: 0 "none" ...
// 6 "max", above 6 "max"; missing or not a non-negative integer "none".
[[nodiscard]] std::string_view bounds_word(const json::Value* type);

[[nodiscard]] json::Value item_box_to_json(const ItemBox& transform);
[[nodiscard]] json::Result<ItemBox> item_box_from_json(const json::Value& value);

// A transition choice: its kind and length.
struct TransitionInfo {
  std::string kind;
  std::uint32_t ms = 0;
  bool operator==(const TransitionInfo&) const = default;
};
CORVALITH_JSON_RECORD(TransitionInfo);
[[nodiscard]] json::Result<TransitionInfo> transition_info_from_json(const json::Value& value);

struct FilterListEntry {
  std::string name;
  std::string kind;
  bool enabled = true;
  std::optional<std::string> scope;  // "source" or "item"; left out when none
  bool operator==(const FilterListEntry&) const = default;
};
CORVALITH_JSON_RECORD(FilterListEntry);

struct SourceListEntry {
  std::string name;
  std::string kind;
  std::vector<std::string> scenes;      // whose items show the source
  std::optional<std::uint64_t> capture;  // screen captures only
  bool operator==(const SourceListEntry&) const = default;
};
CORVALITH_JSON_RECORD(SourceListEntry);

inline constexpr std::string_view kScreenCaptureKind = "screen_capture";
// "capture" of a source: for screen captures the settings' "type" (0 when it
// is missing or not a non-negative integer), none for other kinds.
[[nodiscard]] std::optional<std::uint64_t> screen_capture_type(std::string_view kind, const json::Value* settings);

struct SceneListEntry {
  std::string name;
  std::uint64_t items = 0;
  bool current = false;
  bool preview = false;
  std::optional<TransitionInfo> transition;      // null when none
  std::optional<std::string> transition_name;     // left out when none
  bool operator==(const SceneListEntry&) const = default;
};
CORVALITH_JSON_RECORD(SceneListEntry);

// The transition to use between two scenes; an absent scene means any. "from" and
// "to" are written as null when absent; "transition" reads as "" when missing.
struct TransitionMatrixRule {
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::string transition;
  bool operator==(const TransitionMatrixRule&) const = default;
};
CORVALITH_JSON_RECORD(TransitionMatrixRule);
[[nodiscard]] json::Result<TransitionMatrixRule> transition_rule_from_json(const json::Value& value);

// Studio Mode's four preferences, kept in the document as "/corvalith/studio_options".
struct StudioOptions {
  bool swap = true;
  bool duplicate_scene = true;
  bool duplicate_sources = false;
  bool double_click = false;
  bool operator==(const StudioOptions&) const = default;
};
CORVALITH_JSON_RECORD(StudioOptions);
// A missing value, or one that can't be read as a whole, counts as the defaults.
[[nodiscard]] StudioOptions studio_options_from_json(const json::Value* value);

struct FileReference {
  std::string source;
  std::optional<std::string> parent;  // the source holding the filter that names the file
  std::string kind;
  std::string key;  // "image_path", "text_file", "luma_image", ...
  std::string label;
  std::string path;
  bool operator==(const FileReference&) const = default;
};
CORVALITH_JSON_RECORD(FileReference);

enum class MediaState : std::uint8_t { Playing, Paused, Stopped, Ended };
CORVALITH_JSON_ENUM(MediaState);

struct MediaStatus {
  MediaState state = MediaState::Stopped;
  std::int64_t time_ms = 0;
  std::int64_t duration_ms = 0;
  std::optional<std::uint64_t> file_bytes;  // left out when not known
  bool operator==(const MediaStatus&) const = default;
};
CORVALITH_JSON_RECORD(MediaStatus);

[[nodiscard]] json::Value filter_list_to_json(const std::vector<FilterListEntry>& filters);
[[nodiscard]] json::Value source_list_to_json(const std::vector<SourceListEntry>& sources);
[[nodiscard]] json::Value scene_list_to_json(const std::vector<SceneListEntry>& scenes);
[[nodiscard]] json::Value transition_matrix_to_json(const std::vector<TransitionMatrixRule>& rules);
[[nodiscard]] json::Value file_references_to_json(const std::vector<FileReference>& files);
[[nodiscard]] json::Value media_status_to_json(const MediaStatus& status);

}  // namespace corvalith::studio
