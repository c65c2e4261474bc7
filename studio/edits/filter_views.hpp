// The filters that act on a source or on one scene item. A source shows its
// "filters"; an item with its own list ("corvalith_filters", an array, even empty)
// shows that list followed by its source's sound filters; an item without one shows
// its source's "filters". Which list a filter belongs in follows the same rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/lookups.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

struct FilterOwner {
  std::string source;     // whose "filters" are meant (an item target's source)
  bool own_list = false;  // the filter lives in the item's own "corvalith_filters"
};
// With a kind: the item's own list unless it is a sound kind. With a name only: the
// own list unless only the source holds it as a sound filter. With neither: the own list.
[[nodiscard]] StageResult<FilterOwner> filter_owner(Stage& stage, const SourceTarget& target,
                                                    std::optional<std::string_view> kind,
                                                    std::optional<std::string_view> name);

// Copies of the filters that act on the target.
[[nodiscard]] StageResult<json::Value> filter_list(Stage& stage, const SourceTarget& target);
// One entry per filter, with its scope ("item" or "source") for an item target.
[[nodiscard]] StageResult<std::vector<FilterListEntry>> list_filters(Stage& stage, const SourceTarget& target);
[[nodiscard]] FilterListEntry describe_filter(const json::Value& filter, std::optional<std::string> scope);
// The filters and the name of the source the target shows.
[[nodiscard]] StageResult<std::pair<json::Value, std::string>> filters_of_target(Stage& stage,
                                                                                const SourceTarget& target);

// The filter the target shows under the name.
[[nodiscard]] StageResult<json::Value> find_filter(Stage& stage, const SourceTarget& target, std::string_view name);
// Its kind's defaults with its own settings laid over them.
[[nodiscard]] StageResult<json::Value> filter_settings(Stage& stage, const SourceTarget& target, std::string_view name);
// The names a filter added to the source must not take (the items' own lists too on request).
[[nodiscard]] StageResult<std::vector<std::string>> filter_names_in_use(Stage& stage, std::string_view source,
                                                                       bool with_item_lists);
// The option descriptors of the filter's kind; a compressor's "sidechain_source"
// offers the sources of this collection that can feed it.
[[nodiscard]] StageResult<json::Value> filter_options(Stage& stage, const SourceTarget& target, std::string_view name);

// A source that yields sound, as the engine would read it; true when the engine can't
// make it at all.
[[nodiscard]] bool source_makes_sound(const json::Value& source, std::uint32_t canvas_width,
                                      std::uint32_t canvas_height);

}  // namespace corvalith::studio
