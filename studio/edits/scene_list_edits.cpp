/*
 * Edits the scene list and whatever refers to a scene or source by name. Names are the only link
 * between items, the scene order, transition rules and the frozen program copies, so removing or
 * renaming has to visit each of these places. The edits check first, change the document next and
 * write the scene order last, from a list they read before the change. Most of the work is done in
 * place through edit_document, and members of an unexpected type are passed over.
 */
#include "studio/edits/scene_list_edits.hpp"

#include <algorithm>

#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/names.hpp"
#include "studio/document/source_reach.hpp"
#include "studio/document/transitions.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/filter_lists.hpp"
#include "studio/edits/scene_items.hpp"

namespace corvalith::studio {

namespace {

// Builds an empty scene or group, depending on id. The item counter starts at 0 to match the empty
// list, and each call draws a new uuid, so two containers never share one. Only a group gets a
// size of its own, 0 by 0 while it is empty.
Value container_source(std::string_view id, std::string_view name) {
  Value s = Value::object();
  s["id"] = std::string(id);
  s["versioned_id"] = std::string(id);
  s["name"] = std::string(name);
  s["uuid"] = new_object_id();
  Value settings = Value::object();
  settings["items"] = Value::array();
  settings["id_counter"] = 0;
  settings["custom_size"] = false;
  if (id == "group") {
    settings["cx"] = 0;
    settings["cy"] = 0;
  }
  s["settings"] = std::move(settings);
  s["mixers"] = 0;
  if (id == "scene") s["sync"] = 0;
  s["flags"] = 0;
  s["volume"] = 1.0;
  s["balance"] = 0.5;
  s["enabled"] = true;
  s["muted"] = false;
  s["filters"] = Value::array();
  return s;
}

// Gives the shape the document keeps its scene orders in: the names Main and Second become
// [{"name":"Main"},{"name":"Second"}].
Value name_list(const std::vector<std::string>& names) {
  Value list = Value::array();
  for (const auto& n : names) {
    Value e = Value::object();
    e["name"] = n;
    list.push_back(std::move(e));
  }
  return list;
}

// Changes the member only if it is a text equal to the old name, so a missing key isn't created
// and another scene's name stays.
void rename_text(Value& holder, std::string_view key, std::string_view old_name, std::string_view new_name) {
  if (const auto v = text_member(holder, key); v && *v == old_name) holder[std::string(key)] = std::string(new_name);
}

// Also serves the vertical scene order, since that is a list of objects with a "name" too.
void rename_items(Value* items, std::string_view old_name, std::string_view new_name) {
  if (items == nullptr || !items->is_array()) return;
  for (auto& item : *items) {
    if (item.is_object() && name_of(item) == old_name) item["name"] = std::string(new_name);
  }
}

}  // namespace

StageResult<void> add_scene(Stage& stage, std::string_view name) {
  CORVALITH_CHECK_OR_RETURN(name_free_check(stage, name));
  Value scene = container_source("scene", name);
  // Read before the new source goes in and written after it, so the order doesn't name a scene the
  // document doesn't have yet.
  auto order = stage_scene_order(stage);
  order.emplace_back(name);
  CORVALITH_CHECK_OR_RETURN(edit_document(stage, [&](Value& document) {
    if (Value* sources = sources_of(document)) sources->push_back(std::move(scene));
  }));
  set_scene_order(stage, order);
  return {};
}

StageResult<ItemView> add_group(Stage& stage, std::string_view scene, std::string_view group) {
  CORVALITH_CHECK_OR_RETURN(find_scene(stage, scene));
  CORVALITH_CHECK_OR_RETURN(name_free_check(stage, group));
  const Value source = container_source("group", group);
  CORVALITH_CHECK_OR_RETURN(edit_document(stage, [&](Value& document) {
    // Copied and not moved, because the same source is needed again below to make its item.
    if (Value* sources = sources_of(document)) sources->push_back(source);
  }));
  return add_item_to_scene(stage, scene, source);
}

void set_scene_order(Stage& stage, const std::vector<std::string>& names) {
  (void)edit_document(stage, [&](Value& document) {
    if (document.is_object()) document["scene_order"] = name_list(names);
  });
}

// Only scenes of the main list can be removed here. One edit takes out the source, the items that
// show it and the settings that name it, so no state in between is left with items pointing at
// nothing.
StageResult<void> remove_scene(Stage& stage, std::string_view name) {
  auto list = stage_scene_order(stage);
  if (std::find(list.begin(), list.end(), name) == list.end()) return std::unexpected(failure::no_scene(name));
  if (list.size() == 1) return std::unexpected(failure::last_scene());
  std::erase(list, std::string(name));
  // Asked before the edit, while the scene is still in the document.
  const bool on_air = program_scene(stage) == name;
  CORVALITH_CHECK_OR_RETURN(edit_document(stage, [&](Value& document) {
    if (Value* sources = sources_of(document)) {
      Value kept = Value::array();
      for (auto& s : *sources) {
        if (name_of(s) != name) kept.push_back(std::move(s));
      }
      *sources = std::move(kept);
      // Other scenes, and groups too, may show the removed scene as an item.
      for (auto& s : *sources) {
        Value* items = member(s, "settings", "items");
        if (items == nullptr || !items->is_array()) continue;
        Value left = Value::array();
        for (auto& item : *items) {
          if (name_of(item) != name) left.push_back(std::move(item));
        }
        *items = std::move(left);
      }
    }
    // Has to follow the removal of the items: a source that only the removed scene showed has no
    // user left by now, while one shown elsewhere as well stays.
    prune_unused_sources(document);
    if (!document.is_object()) return;
    if (on_air) {
      // The list has already lost the removed name, so this puts the first remaining scene on air.
      document["current_scene"] = list.front();
      document["current_program_scene"] = list.front();
    }
    if (text_member(document, "corvalith_top_layer") == std::optional<std::string_view>(name)) {
      document.erase("corvalith_top_layer");
    }
    if (Value* per_scene = member(document, "corvalith", "scene_transitions"); per_scene != nullptr && per_scene->is_object()) {
      per_scene->erase(std::string(name));
    }
    if (Value* matrix = member(document, "corvalith", "transition_matrix"); matrix != nullptr && matrix->is_array()) {
      Value kept = Value::array();
      for (auto& rule : *matrix) {
        // A rule goes if either end names the scene: removing "Second" drops both Main to Second
        // and Second to Main.
        const bool names_it = rule.is_object() && (text_member(rule, "from") == std::optional<std::string_view>(name) ||
                                                   text_member(rule, "to") == std::optional<std::string_view>(name));
        if (!names_it) kept.push_back(std::move(rule));
      }
      *matrix = std::move(kept);
    }
  }));
  set_scene_order(stage, list);
  return {};
}

// Tries the main list first and the vertical canvas's list only if the name isn't there, so a name
// in both moves in the main one.
StageResult<void> move_scene(Stage& stage, std::string_view name, std::size_t position) {
  auto list = stage_scene_order(stage);
  if (std::find(list.begin(), list.end(), name) != list.end()) {
    if (move_name_in_list(list, name, position) == 1) set_scene_order(stage, list);
    return {};
  }
  if (!vertical_current_scene(stage)) return std::unexpected(failure::no_scene(name));
  auto vertical = vertical_scene_order(stage);
  // The result tells three cases apart: 2 when the list lacks the name, 0 when nothing moved,
  // which is a success without an edit, and otherwise a changed list to write back.
  const int moved = move_name_in_list(vertical, name, position);
  if (moved == 2) return std::unexpected(failure::no_scene(name));
  if (moved == 0) return {};
  return edit_document(stage, [&](Value& document) {
    if (Value* v = member(document, "corvalith", "vertical"); v != nullptr && v->is_object()) {
      (*v)["scene_order"] = name_list(vertical);
    }
  });
}

// No scene means no top layer: the key is erased rather than set to null or an empty text. A given
// scene has to pass the lookup first, so a wrong name changes nothing.
StageResult<void> set_top_layer(Stage& stage, std::optional<std::string> scene) {
  if (scene) CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, *scene));
  return edit_document(stage, [&](Value& document) {
    if (!document.is_object()) return;
    if (scene) {
      document["corvalith_top_layer"] = *scene;
    } else {
      document.erase("corvalith_top_layer");
    }
  });
}

// Collects the transition each scene carries in its "private_settings", in the order of the
// sources. Scenes in left_out, scenes without a name and those whose transition is blank after
// trimming give no entry.
std::vector<SceneTransitionOverride> scene_transition_overrides(const Value& sources,
                                                                const std::set<std::string, std::less<>>& left_out) {
  std::vector<SceneTransitionOverride> out;
  if (!sources.is_array()) return out;
  for (const auto& s : sources) {
    if (!is_scene(s) || !text_member(s, "name") || left_out.contains(name_of(s))) continue;
    const Value* own = member(s, "private_settings");
    if (own == nullptr || !own->is_object()) continue;
    const auto transition = base::trim(text_or_empty(*own, "transition"));
    if (transition.empty()) continue;
    SceneTransitionOverride o{std::string(name_of(s)), std::string(transition), std::nullopt};
    // A duration that is missing, negative or fractional leaves ms empty, but the transition still
    // counts.
    if (const Value* ms = member(*own, "transition_duration"); ms != nullptr && ms->is_number_unsigned()) {
      // The limit is applied in 64 bits before narrowing; the other way round, 4294967297 would
      // turn into 1.
      o.ms = static_cast<std::uint32_t>(std::min<std::uint64_t>(ms->get<std::uint64_t>(), kLongestTransitionMs));
    }
    out.push_back(std::move(o));
  }
  return out;
}

StageResult<void> rename_source(Stage& stage, std::string_view old_name, std::string_view new_name) {
  // Has to come before the check for a free name, which would find the source's own name taken.
  if (old_name == new_name) return {};
  CORVALITH_CHECK_OR_RETURN(find_source(stage, old_name));
  CORVALITH_CHECK_OR_RETURN(name_free_check(stage, new_name));
  auto order = stage_scene_order(stage);
  // If the source isn't a scene, nothing matches and the order is written back as it was.
  std::replace(order.begin(), order.end(), std::string(old_name), std::string(new_name));
  CORVALITH_CHECK_OR_RETURN(edit_document(stage, [&](Value& document) {
    if (!document.is_object()) return;
    for (const auto key : {"current_scene", "current_program_scene", "corvalith_top_layer"}) {
      rename_text(document, key, old_name, new_name);
    }
    // The sources in the channel slots sit directly in the document and not in its source list, so
    // the loop over that list would miss them.
    for (const auto slot : kChannelSlots) {
      Value* s = member(document, slot);
      if (s != nullptr && s->is_object() && name_of(*s) == old_name) (*s)["name"] = std::string(new_name);
    }
    // Any slot or source may have a filter that names the renamed one as its sidechain, so all of
    // them are visited and not just the renamed one.
    for (const auto slot : kChannelSlots) {
      if (Value* s = member(document, slot)) rename_sidechain_source(*s, old_name, new_name);
    }
    if (Value* sources = sources_of(document)) {
      for (auto& s : *sources) {
        if (s.is_object() && name_of(s) == old_name) s["name"] = std::string(new_name);
        rename_sidechain_source(s, old_name, new_name);
        rename_items(member(s, "settings", "items"), old_name, new_name);
      }
    }
  }));
  set_scene_order(stage, order);
  return edit_document(stage, [&](Value& document) {
    Value* own = member(document, "corvalith");
    if (own == nullptr || !own->is_object()) return;
    if (Value* vertical = member(*own, "vertical"); vertical != nullptr && vertical->is_object()) {
      rename_text(*vertical, "current_scene", old_name, new_name);
      rename_items(member(*vertical, "scene_order"), old_name, new_name);
    }
    if (Value* per_scene = member(*own, "scene_transitions"); per_scene != nullptr && per_scene->is_object()) {
      if (const auto it = per_scene->find(old_name); it != per_scene->end()) {
        // The value is moved out before the erase, which ends the iterator, and then stored under
        // the new key.
        Value moved = std::move(*it);
        per_scene->erase(it);
        (*per_scene)[std::string(new_name)] = std::move(moved);
      }
    }
    if (Value* matrix = member(*own, "transition_matrix"); matrix != nullptr && matrix->is_array()) {
      for (auto& rule : *matrix) {
        if (!rule.is_object()) continue;
        rename_text(rule, "from", old_name, new_name);
        rename_text(rule, "to", old_name, new_name);
      }
    }
    // Holds the name of the preview scene while Studio Mode is on.
    rename_text(*own, "studio_mode", old_name, new_name);
    // The frozen program copies find their sources by name as well, so without this what is on air
    // would still ask for the old one.
    for (const auto key : {"program_copy", "program_prev"}) {
      Value* copy = member(*own, key);
      if (copy == nullptr || !copy->is_object()) continue;
      rename_text(*copy, "scene", old_name, new_name);
      rename_items(member(*copy, "items"), old_name, new_name);
    }
  });
}

}  // namespace corvalith::studio
