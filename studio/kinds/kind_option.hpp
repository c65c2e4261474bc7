// One setting of a kind's properties panel: the member of the settings object it
// edits, its label, the control that edits it and that control's limits, choices
// and file dialog, when it shows, and the kind's default for it. The lists of every
// family of kinds are built from these builders; `kind_option_list` maps a kind id
// to its list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "studio/kinds/device_listings.hpp"

namespace corvalith::studio {

// Show the option only while the setting named `key` holds one of `values`.
struct ShownWhen {
  std::string key;
  std::vector<json::Value> values;
  bool operator==(const ShownWhen&) const = default;
};
CORVALITH_JSON_RECORD(ShownWhen);

struct KindOption {
  std::string key;
  std::string label;
  std::string kind;  // "bool", "int", "float", "text", "list", "editable_list", "path", "color", "color_alpha", "font"
  std::string help;
  bool visible = true;
  bool enabled = true;
  std::optional<double> min;  // null when absent or not finite
  std::optional<double> max;
  std::optional<double> step;
  bool slider = false;
  std::string suffix;
  std::vector<std::string> choices;
  std::vector<json::Value> values;  // the stored value of each choice
  std::vector<KindOption> group;
  bool checkable = false;
  std::string path;  // "file" or "files"
  std::string filter;
  std::string text_type;  // "multiline"
  bool monospace = false;
  std::optional<ShownWhen> shown_when;
  std::optional<json::Value> default_value;  // "default"
  bool operator==(const KindOption&) const = default;
};
CORVALITH_JSON_RECORD(KindOption);

using KindOptions = std::vector<KindOption>;

// A list entry as the builders take it: its label and its stored value (a number
// for lists counted from 0, otherwise text).
struct ChoiceItem {
  std::string label;
  json::Value value;
};

[[nodiscard]] KindOption new_kind_option(std::string_view key, std::string_view label, std::string_view kind);
[[nodiscard]] KindOption with_help(KindOption o, std::string_view help);
[[nodiscard]] KindOption with_suffix(KindOption o, std::string_view suffix);
[[nodiscard]] KindOption with_file_filter(KindOption o, std::string_view filter);
// "files" with the media dialog filter of playlists.
[[nodiscard]] KindOption with_media_files(KindOption o);
[[nodiscard]] KindOption with_choices(KindOption o, const std::vector<ChoiceItem>& items);
[[nodiscard]] KindOption with_shown_when(KindOption o, std::string_view key, json::Value value);
// A number option with all three of its bounds.
[[nodiscard]] KindOption with_range(KindOption o, double min, double max, double step);
[[nodiscard]] KindOption as_slider(KindOption o);
// A number option ("int" or "float") with all three of its bounds, and a list.
[[nodiscard]] KindOption number_option(std::string_view key, std::string_view label, std::string_view kind, double min,
                                       double max, double step);
[[nodiscard]] KindOption list_option(std::string_view key, std::string_view label, const std::vector<ChoiceItem>& items);
// Owned (label, value) pairs as choice items, in order.
[[nodiscard]] std::vector<ChoiceItem> choice_items_from_pairs(const std::vector<std::pair<std::string, json::Value>>& pairs);

// The kind's options, or none for a kind without a panel of its own here; some kinds
// give an empty list, which is not the same as none.
[[nodiscard]] std::optional<KindOptions> kind_option_list(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> kind_option_list(std::string_view kind, const DeviceListings& listings);

[[nodiscard]] json::Value kind_options_to_json(const KindOptions& options);

// The families' lists (one file each); each answers none for a kind it doesn't hold.
[[nodiscard]] std::optional<KindOptions> transition_kind_options(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> source_kind_options(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> video_filter_options(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> audio_filter_options(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> own_filter_options(std::string_view kind);
// The capture kinds list what this computer has (system_device_listings).
[[nodiscard]] std::optional<KindOptions> capture_kind_options(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> capture_kind_options(std::string_view kind, const DeviceListings& listings);

}  // namespace corvalith::studio
