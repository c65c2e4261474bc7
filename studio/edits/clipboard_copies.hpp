// What the clipboard carries between a copy and a paste, in the JSON forms the
// copy commands answer and the paste commands take back: a copied item with the
// sources it takes along, and copied filters with the source they came from. The
// clipboard itself is kept by the engine, so a copy outlives the collection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/scene_items.hpp"

namespace corvalith::studio {

[[nodiscard]] json::Value item_clipboard_to_json(const ClipboardCopy& copy);
// An object with an "item" and a "sources" array; anything else is none.
[[nodiscard]] std::optional<ClipboardCopy> item_clipboard_from_json(const json::Value& value);

struct CopiedFilters {
  std::vector<json::Value> filters;
  std::string from;  // the source they came from
};
[[nodiscard]] json::Value copied_filters_to_json(const CopiedFilters& copy);
// An object with a "filters" array ("from" empty when it isn't text); anything else is none.
[[nodiscard]] std::optional<CopiedFilters> copied_filters_from_json(const json::Value& value);

// The filters the target shows, or the named ones in the order asked; an item's
// copy is said to come from the source the item shows. Changes nothing.
[[nodiscard]] StageResult<CopiedFilters> copy_filters(Stage& stage, const SourceTarget& target,
                                                      const std::optional<std::vector<std::string>>& names);

// Every copied filter's kind must run here before anything changes; the copies
// get uuids of their own, compressors listening to a source this collection
// lacks are turned off (said in a note), and they go on as `paste_filters` puts
// them. `expected`, when not empty, is the source an item target must show.
[[nodiscard]] StageResult<std::vector<std::string>> paste_clipboard_filters(Stage& stage, const SourceTarget& target,
                                                                            std::string_view expected,
                                                                            CopiedFilters copy);

}  // namespace corvalith::studio
