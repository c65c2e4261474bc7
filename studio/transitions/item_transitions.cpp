/*
 * Writes one scene item's show or hide transition in a single edit of the document, after finding
 * which source holds the item.
 */
#include "studio/transitions/item_transitions.hpp"

#include <string>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/edit_frame.hpp"

namespace corvalith::studio {

StageResult<void> set_item_transition(Stage& stage, std::string_view scene, std::int64_t id, bool show,
                                      const std::optional<ItemTransition>& transition) {
  json::Value value = json::Value::object();
  if (transition) {
    value["id"] = transition->kind;
    value["duration"] = transition->duration_ms;
  }
  // The holder can differ from `scene` when the item sits inside a group, so the edit below looks
  // in the holder's items.
  const std::string holder = locate_scene_item(stage, scene, id);
  CORVALITH_CHECK_OR_RETURN(find_scene(stage, holder));
  // The callback only reports how far it got; the errors are built after the edit. A missing item
  // is reported against the scene the caller named, not the holder.
  enum class Outcome { Set, NoSource, NoItem };
  CORVALITH_TRY(const Outcome outcome, edit_document(stage, [&](json::Value& document) {
    json::Value* source = find_source_in(document, holder);
    if (source == nullptr) return Outcome::NoSource;
    json::Value* items = member(*source, "settings", "items");
    if (items == nullptr || !items->is_array()) return Outcome::NoItem;
    for (auto& item : *items) {
      if (!item_has_id(item, id)) continue;
      item[show ? "show_transition" : "hide_transition"] = value;
      return Outcome::Set;
    }
    return Outcome::NoItem;
  }));
  if (outcome == Outcome::NoSource) return std::unexpected(failure::no_source(holder));
  if (outcome == Outcome::NoItem) return std::unexpected(failure::no_item(scene, id));
  return {};
}

}  // namespace corvalith::studio
