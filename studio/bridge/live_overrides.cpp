/*
 * Rewrites a JSON document in place so that it carries temporary filter and item states. Filter
 * states are matched by source name and filter name. Item states start at the named scene and
 * spread through the groups found under it. Both passes work on the same "sources" array, which is
 * looked up once at the start.
 */
#include "studio/bridge/live_overrides.hpp"

#include <set>
#include <string>
#include <vector>

#include "studio/document/document_reading.hpp"
#include "studio/document/kind_lookups.hpp"

namespace corvalith::studio {

void apply_live_overrides(const TemporaryOverrides& overrides, Value& copy) {
  Value* sources = sources_of(copy);
  if (sources == nullptr) return;

  for (const auto& [key, enabled] : overrides.filter_states) {
    const auto& [source_name, filter_name] = key;
    for (auto& source : *sources) {
      if (!source.is_object() || !text_member(source, "name") || name_of(source) != source_name) continue;
      Value* filters = member(source, "filters");
      if (filters == nullptr || !filters->is_array()) continue;
      for (auto& filter : *filters) {
        if (filter.is_object() && text_member(filter, "name") && name_of(filter) == filter_name) {
          filter["enabled"] = enabled;
        }
      }
    }
  }

  // Only names in this set are followed further down; an item naming a source outside it isn't
  // descended into.
  std::set<std::string, std::less<>> groups;
  GroupSources walk(*sources);
  while (const Value* group = walk.next_group_source()) {
    if (text_member(*group, "name")) groups.emplace(name_of(*group));
  }
  for (const auto& [key, visible] : overrides.item_visibility) {
    const auto& [scene, id] = key;
    std::vector<std::string> work{scene};
    // The list grows while it is read, so the loop goes by index: push_back may move the strings
    // and would leave iterators dangling.
    for (std::size_t k = 0; k < work.size(); ++k) {
      Value* holder = nullptr;
      for (auto& source : *sources) {
        if (source.is_object() && text_member(source, "name") && name_of(source) == work[k]) {
          holder = &source;
          break;
        }
      }
      Value* items = holder == nullptr ? nullptr : member(*holder, "settings", "items");
      if (items == nullptr || !items->is_array()) continue;
      std::vector<std::string> noted;
      for (auto& item : *items) {
        if (!item.is_object()) continue;
        if (id >= 0 && item_has_id(item, id)) item["visible"] = visible;
        noted.emplace_back(name_of(item));
      }
      for (auto& name : noted) {
        // A name already listed isn't added again, so groups that hold themselves or each other
        // still come to an end. With S holding G, and G holding A and G, the list stops at S, G.
        if (groups.contains(name) && std::find(work.begin(), work.end(), name) == work.end()) {
          work.push_back(std::move(name));
        }
      }
    }
  }
}

}  // namespace corvalith::studio
