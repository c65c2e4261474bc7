// Edits of the two filter lists: a source's OBS "filters" (shared by every item
// that shows the source) and an item's own "corvalith_filters" (which take the
// place of the source's picture filters for that item; sound filters always stay
// on the source). A list that is missing or not an array counts as empty and is
// written back as an array. Filters are found by name, byte for byte, the first in
// list order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

enum class FilterMove : std::uint8_t { Up, Down, Top, Bottom };
enum class FilterEditOutcome : std::uint8_t { NoItem, NoFilter, Applied };

// On a list.
void move_by_name(std::string_view name, FilterMove move, json::Value& list);
bool remove_by_name(std::string_view name, json::Value& list);
// Merges the settings' members into the first filter of that name; false when none.
bool merge_filter_settings(std::string_view name, const json::Value& settings, json::Value& list);
// Gives a filter about to join a list a name the list doesn't use ("Blur 2", …) and
// a new uuid; the name joins `names`.
void fresh_copy_identity(json::Value& filter, std::vector<std::string>& names);

// On a source.
void push_source_filter(json::Value& source, json::Value filter);
void append_source_filters(json::Value& source, std::vector<json::Value> filters);
// Copies of the source's picture filters, each with a new uuid.
[[nodiscard]] std::vector<json::Value> picture_filter_copies(const json::Value& source);
// Compressors listening to `old_name` listen to `new_name`; "none" is never renamed.
void rename_sidechain_source(json::Value& source, std::string_view old_name, std::string_view new_name);

// On an item of a scene, found by id.
bool push_item_filter(json::Value& scene, std::int64_t id, json::Value filter);
bool append_item_filters(json::Value& scene, std::int64_t id, std::vector<json::Value> filters);
bool replace_item_filters(json::Value& scene, std::int64_t id, json::Value filters);
bool move_item_filter(json::Value& scene, std::int64_t id, std::string_view name, FilterMove move);
FilterEditOutcome set_item_filter_enabled(json::Value& scene, std::int64_t id, std::string_view name, bool enabled);
FilterEditOutcome merge_item_filter_settings(json::Value& scene, std::int64_t id, std::string_view name,
                                             const json::Value& settings);
// Removes every filter of the name from the item's own list.
FilterEditOutcome remove_item_filter(json::Value& scene, std::int64_t id, std::string_view name);

// True when the item shows the source and its own list holds a filter of that name
// and kind whose state differs from the wanted one.
[[nodiscard]] bool item_filter_copy_differs(std::string_view source, std::string_view filter, std::string_view kind,
                                            bool wanted, const json::Value& item);

}  // namespace corvalith::studio
