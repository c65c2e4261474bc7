/*
 * Walks the scene document for copy and paste. One walk gathers a source and, through groups, what
 * its items show; it looks each name up in the stage, fails at a scene or at too great a depth and
 * skips names already listed. Another compares a filter's kind with the offered kinds and then
 * with the filters used in the collection. The functions for references work on names and uuids
 * alone and need no stage.
 */
#include "studio/document/copy_walks.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

// The tests run in a fixed order: a scene is refused at any depth, then depth 17 is refused even
// for a name already listed. Depth starts at 0, so the copied group may have 16 levels below it.
// After a failure the list keeps what was added so far.
StageResult<void> collect_copy_sources(Stage& stage, const Value& source, std::vector<Value>& list, std::size_t depth) {
  const auto kind = kind_of(source);
  if (kind == "scene") return std::unexpected(failure::scene_copied(name_of(source)));
  if (depth >= kDeepestCopy) return std::unexpected(failure::too_deep_to_copy());
  const auto name = name_of(source);
  if (std::any_of(list.begin(), list.end(), [&](const Value& s) { return name_of(s) == name; })) return {};
  // Listed before its items are followed: that is how a group that shows itself ends at the name
  // test above.
  list.push_back(source);
  if (kind != "group") return {};
  const Value* items = items_of(source);
  if (items == nullptr) return {};
  const Value children = *items;  // the walk below reads the document again
  for (const auto& item : children) {
    CORVALITH_TRY(const auto shown, find_source(stage, name_of(item)));
    CORVALITH_CHECK_OR_RETURN(collect_copy_sources(stage, shown, list, depth + 1));
  }
  return {};
}

bool filter_cannot_run_here(const KindLabels& kinds, Stage& stage, const Value& filter) {
  const auto kind = kind_of(filter);
  if (std::any_of(kinds.filters.begin(), kinds.filters.end(), [&](const auto& k) { return k.first == kind; })) {
    return false;
  }
  auto doc = stage.document.read();
  if (!doc) return true;
  const Value* sources = sources_of(**doc);
  if (sources == nullptr) return true;
  const auto uses = [&](const Value* list) {
    return list != nullptr && list->is_array() &&
           std::any_of(list->begin(), list->end(), [&](const Value& f) { return kind_of(f) == kind; });
  };
  for (const auto& s : *sources) {
    if (uses(member(s, "filters"))) return false;
    if (const Value* items = items_of(s)) {
      for (const auto& item : *items) {
        if (uses(member(item, "corvalith_filters"))) return false;
      }
    }
  }
  return true;
}

std::optional<Value> find_unrunnable_item_filter(const KindLabels& kinds, Stage& stage, const Value& items) {
  if (!items.is_array()) return std::nullopt;
  for (const auto& item : items) {
    const Value* own = member(item, "corvalith_filters");
    if (own == nullptr || !own->is_array()) continue;
    for (const auto& f : *own) {
      if (filter_cannot_run_here(kinds, stage, f)) return f;
    }
  }
  return std::nullopt;
}

// Within a list the first matching pair wins, and a text found in both lists takes its replacement
// from the names.
std::optional<std::string> renamed_to(const RenameList& names, const RenameList& uuids, std::string_view old) {
  for (const auto& [from, to] : names) {
    if (from == old) return to;
  }
  if (old.empty()) return std::nullopt;
  for (const auto& [from, to] : uuids) {
    if (from == old) return to;
  }
  return std::nullopt;
}

bool reference_matches_source(std::string_view reference, const Value& source) {
  if (const auto uuid = text_member(source, "uuid"); uuid && uuid->size() == reference.size() &&
                                                     base::eq_ignore_ascii_case(*uuid, reference)) {
    return true;
  }
  // A source without a string name reads as named "", so only an empty reference matches it by
  // name.
  if (const auto name = text_member(source, "name")) return *name == reference;
  return reference.empty();
}

}  // namespace corvalith::studio
