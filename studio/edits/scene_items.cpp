/*
 * Works on the item arrays of scenes and groups, which run from the bottom item to the top one.
 * Adding and restacking check first and change last, inside a single edit of the holder, so a
 * refusal leaves the document alone. Adding and renumbering both take their ids from
 * largest_item_id. Copying only reads: it takes the item out by value, then gathers its sources.
 */
#include "studio/edits/scene_items.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "studio/document/copy_walks.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/document/source_reach.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/item_list.hpp"
#include "studio/edits/new_item.hpp"

namespace corvalith::studio {

StageResult<ItemView> add_item_to_scene(Stage& stage, std::string_view holder, const Value& source,
                                        std::optional<Value> item_filters) {
  const auto floor = largest_item_id(stage, holder);
  CORVALITH_CHECK_OR_RETURN(find_scene(stage, holder));
  if (is_scene_or_group(source)) {
    const auto name = name_of(source);
    if (name == holder) return std::unexpected(failure::scene_shows_itself());
    CORVALITH_TRY(auto doc, stage.document.read());
    // With "Second" shown in "Main", adding "Main" to "Second" is refused here, because "Main"
    // already reaches the holder.
    if (scene_reaches(*doc, name, holder)) return std::unexpected(failure::scene_shows_its_holder(holder, name));
  }
  CORVALITH_TRY(const auto item, edit_named_source(stage, holder, [&](Value& scene) {
                  return add_item_for_source(std::move(item_filters), floor, source, scene);
                }));
  return describe_scene_item(stage, item, true);
}

StageResult<void> restack_scene_item(Stage& stage, std::string_view scene, std::int64_t id, std::size_t from_top) {
  // The item may sit in a group of the scene; its position then counts within that group.
  const auto holder = locate_scene_item(stage, scene, id);
  CORVALITH_CHECK_OR_RETURN(find_scene(stage, holder));
  return edit_named_source(stage, holder, [&](Value& source) {
    edit_scene_items(source, [&](Value& items, Value&) {
      for (std::size_t k = 0; k < items.size(); ++k) {
        if (!item_has_id(items[k], id)) continue;
        Value item = std::move(items[k]);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
        // Positions count the scene's own items: OBS's backups of grouped items aren't.
        std::size_t at = items.size();
        // Walks down from the top. With A, B, a backup and C left, from_top 1 passes C and inserts
        // at index 3, right under it; 0 inserts at the end, and 99 stops at index 0.
        for (std::size_t above = from_top; above > 0 && at > 0;) {
          if (!is_group_item_backup(items[--at])) --above;
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return;
      }
    });
  });
}

void renumber_group_copy(Stage& stage, std::string_view scene, Value& copy) {
  if (kind_of(copy) != "group") return;
  // With 7 as the largest id, two children become 8 and 9, and both counters end at 9, so the next
  // new item can't repeat an id.
  std::int64_t n = largest_item_id(stage, scene);
  if (Value* items = member(copy, "settings", "items"); items != nullptr && items->is_array()) {
    for (auto& item : *items) {
      if (item.is_object()) item["id"] = integer_value(++n);
    }
  }
  if (Value* settings = member(copy, "settings"); settings != nullptr && settings->is_object()) {
    (*settings)["id_counter"] = integer_value(n);
  }
  // The copy is renumbered even when there is no such scene; only the scene's counter is skipped.
  if (!find_scene(stage, scene)) return;
  (void)edit_document(stage, [&](Value& document) {
    Value* source = find_source_in(document, scene);
    if (source == nullptr || !source->is_object()) return;
    Value& settings = object_member(*source, "settings");
    settings["id_counter"] = integer_value(n);
    if (const Value* items = member(settings, "items"); items == nullptr || !items->is_array()) {
      settings["items"] = Value::array();
    }
  });
}

StageResult<ClipboardCopy> copy_scene_item(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(Value item, scene_item(stage, scene, id));
  // A child's position is relative to its group, so it is mapped through the group's placement.
  if (const auto group = enclosing_group_item(stage, scene, id)) {
    const auto [x, y] = map_point(item_placement(stage, *group), float_member(item, "pos", "x", 0),
                                  float_member(item, "pos", "y", 0));
    item["pos"] = float_pair(x, y);
  }
  CORVALITH_TRY(const auto source, find_source(stage, name_of(item)));
  ClipboardCopy copy{std::move(item), {}};
  CORVALITH_CHECK_OR_RETURN(collect_copy_sources(stage, source, copy.sources));
  return copy;
}

}  // namespace corvalith::studio
