// Edits of the filters of a source or of one scene item: added, pasted, removed,
// switched on or off, moved, their settings merged, and an item given its own list
// or sent back to its source's. Each decides which of the two lists is meant by the
// rule of filter_owner and ends with the refresh.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/filter_lists.hpp"

namespace corvalith::studio {

[[nodiscard]] StageResult<void> set_filter_settings(Stage& stage, const SourceTarget& target, std::string_view filter,
                                                    const json::Value& settings);
// Every filter of the name in the chosen list goes.
[[nodiscard]] StageResult<void> remove_filter(Stage& stage, const SourceTarget& target, std::string_view filter);
[[nodiscard]] StageResult<void> set_filter_enabled(Stage& stage, const SourceTarget& target, std::string_view filter,
                                                   bool enabled);
// A source's filter switched, and the same-named copies of the same kind in the own
// lists of the items that show the source follow it.
[[nodiscard]] StageResult<void> set_source_filter_enabled(Stage& stage, std::string_view source,
                                                          std::string_view filter, bool enabled);
[[nodiscard]] StageResult<void> reorder_filter(Stage& stage, const SourceTarget& target, std::string_view filter,
                                               FilterMove move);
// An own list starts as copies (new uuids) of the source's picture filters; taking
// it away shows the source's list again.
[[nodiscard]] StageResult<ItemView> set_item_filter_scope(Stage& stage, std::string_view scene, std::int64_t id,
                                                          bool own);

[[nodiscard]] StageResult<void> add_filter(Stage& stage, const SourceTarget& target, std::string_view kind,
                                           std::string_view name, const json::Value& settings);
// Copies with names the target doesn't show yet ("Blur 2") and new uuids; onto an
// item with its own list the picture filters go there and the sound filters to its
// source.
[[nodiscard]] StageResult<void> paste_filters(Stage& stage, const SourceTarget& destination,
                                              std::vector<json::Value> filters);
[[nodiscard]] StageResult<void> paste_filters_onto_item(Stage& stage, std::string_view scene, std::int64_t id,
                                                        const SourceTarget& origin);

// A reference text → its replacement, or none.
using ReferenceRemap = std::function<std::optional<std::string>(std::string_view reference)>;
// Copied filters made filters of their own (new uuids) whose compressors listen only
// to sources of this collection; a sidechain that points nowhere is set to "none"
// and said in a note.
void fix_copied_filters(Stage& stage, json::Value& filters, std::string_view owner_name, const ReferenceRemap& remap,
                        std::vector<std::string>& notes);

}  // namespace corvalith::studio
