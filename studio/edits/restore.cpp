/*
 * Puts a saved document back without disturbing what is on air, and uses that to make a change of
 * several item boxes succeed or fail as a whole. The restore first takes what must survive from
 * the live document, then overwrites it with the saved one and merges those parts back in. With
 * Studio Mode on these are the mode's own state and the sources its program copies show.
 * finish_edit comes last, once the document is complete.
 */
#include "studio/edits/restore.hpp"

#include <algorithm>
#include <set>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/source_reach.hpp"
#include "studio/document/studio_mode_state.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/item_box_edits.hpp"

namespace corvalith::studio {

namespace {

bool names_a_source(const Value& document, std::string_view name) { return source_in_list(document, name) != nullptr; }

// The sources the program copies show, followed to any depth, put back from the
// live sources when the restored document lacks them.
void bring_back_on_air_sources(Value& document, const Value& live_sources) {
  // A worklist: each source handled adds the names it refers to, until none are left.
  std::vector<std::string> wanted = program_copy_item_names(document);
  std::set<std::string, std::less<>> handled;
  while (!wanted.empty()) {
    const auto name = std::move(wanted.back());
    wanted.pop_back();
    // Each name is handled once, which also ends the loop when sources refer to each other in a
    // circle.
    if (!handled.insert(name).second) continue;
    const Value* source = source_in_list(document, name);
    Value brought;
    if (source == nullptr) {
      for (const auto& s : live_sources) {
        if (name_of(s) == name) {
          brought = s;
          break;
        }
      }
      // The name is in neither document, so there is nothing to bring back or follow.
      if (brought.is_null()) continue;
      if (Value* sources = sources_of(document)) {
        sources->push_back(brought);
        source = &sources->back();
      } else {
        // Without a source list nothing can be added, but the references of the live source are
        // still followed.
        source = &brought;
      }
    }
    const Value follow = *source;  // the list may grow below
    if (const Value* items = items_of(follow)) {
      for (const auto& item : *items) wanted.emplace_back(name_of(item));
    }
    const auto kind = kind_of(follow);
    const Value* settings = member(follow, "settings");
    if (settings == nullptr) continue;
    // Clones and visualizers refer to another source through their settings, not through items, so
    // those names are followed too.
    if (kind == "source-clone" || kind == "corvalith_clone") {
      if (const auto t = text_member(*settings, "clone")) wanted.emplace_back(*t);
    } else if (kind == "corvalith_visualizer") {
      if (const auto t = text_member(*settings, "source")) wanted.emplace_back(*t);
    }
  }
}

}  // namespace

void restore_snapshot(Stage& stage, const Value& saved) {
  // Read before the saved document replaces the live one, as are the values collected below.
  const auto program = program_scene(stage);
  std::vector<std::pair<std::string, Value>> kept;
  std::optional<Value> current;
  Value live_sources = Value::array();
  {
    auto doc = stage.document.read();
    if (!doc) return;
    kept = corvalith_state_values(**doc);
    if (const Value* c = member(**doc, "current_scene")) current = *c;
    if (const Value* s = sources_of(**doc)) live_sources = *s;
  }
  const bool studio_mode = studio_mode_scene(stage).has_value();
  {
    auto doc = stage.document.write();
    if (!doc) return;
    Value& document = **doc;
    document = saved;
    // The scene on air stays on air if the saved document has it; otherwise the saved document's
    // own value stands.
    if (document.is_object() && names_a_source(document, program)) document["current_program_scene"] = program;
    if (studio_mode && document.is_object()) {
      const auto saved_mode =
          member(saved, "corvalith") ? text_member(*member(saved, "corvalith"), "studio_mode") : std::nullopt;
      const auto saved_current = text_member(saved, "current_scene");
      Value& own = object_member(document, "corvalith");
      // The saved state is cleared first, because a key the live state lacks would otherwise
      // survive from the snapshot and mix two different states.
      for (const auto key : kStudioModeStateKeys) own.erase(std::string(key));
      for (auto& [key, value] : kept) own[key] = value;
      std::optional<std::string> kept_mode;
      if (const auto m = text_member(own, "studio_mode")) kept_mode = std::string(*m);
      std::optional<std::string> preview;
      // The first candidate that exists in the restored document becomes the preview: the live
      // preview, the saved one, the scene on air, then the saved current scene. If the live
      // preview B was created after the snapshot and the saved preview was A, B is passed over and
      // A is used.
      for (const auto& candidate :
           {kept_mode, saved_mode ? std::optional<std::string>(std::string(*saved_mode)) : std::nullopt,
            std::optional<std::string>(program),
            saved_current ? std::optional<std::string>(std::string(*saved_current)) : std::nullopt}) {
        if (candidate && names_a_source(document, *candidate)) {
          preview = candidate;
          break;
        }
      }
      // None of the candidates exists any more, so the first scene of the main list is taken.
      if (!preview) {
        const auto scenes = main_scene_list(document);
        if (!scenes.empty()) preview = scenes.front();
      }
      if (preview) {
        own["studio_mode"] = *preview;
        document["current_scene"] = *preview;
      } else if (current && current->is_string() && names_a_source(document, current->get_ref<const std::string&>())) {
        document["current_scene"] = *current;
      }
      // Must follow the merge of the live state, since the names to look for come from the program
      // copies now in the document.
      bring_back_on_air_sources(document, live_sources);
    }
  }
  finish_edit(stage);
}

// Checks all entries before the first edit, then places them in order. If one can't be placed, the
// snapshot is restored and its error returned, so earlier entries don't stay moved.
StageResult<std::vector<ItemView>> set_item_boxes(Stage& stage, std::string_view scene,
                                                  const std::vector<BoxEntry>& entries) {
  for (const auto& e : entries) CORVALITH_CHECK_OR_RETURN(scene_item(stage, scene, e.id));
  CORVALITH_TRY(const auto before, list_scene_items(stage, scene));
  // Moving a group also moves its children, so a box for both would conflict. With a group 3 that
  // holds item 5, entries for 3 and 5 together are refused, while either one alone is accepted.
  for (const auto& view : before) {
    const bool group_listed =
        std::any_of(entries.begin(), entries.end(), [&](const BoxEntry& e) { return e.id == view.id; });
    if (!group_listed) continue;
    for (const auto& child : view.children) {
      if (std::any_of(entries.begin(), entries.end(), [&](const BoxEntry& e) { return e.id == child.id; })) {
        return std::unexpected(failure::group_and_child_together());
      }
    }
  }
  const Value saved = stage_snapshot(stage);
  for (const auto& e : entries) {
    if (auto placed = set_item_box(stage, scene, e.id, e.x, e.y, e.width, e.height); !placed) {
      restore_snapshot(stage, saved);
      return std::unexpected(std::move(placed.error()));
    }
  }
  // Listed after all boxes are set, so each view shows the final state, including effects of later
  // entries.
  CORVALITH_TRY(const auto after, list_scene_items(stage, scene));
  std::vector<ItemView> out;
  // The answer follows the order of the entries, not that of the scene. Items inside groups are
  // found through their group's children.
  for (const auto& e : entries) {
    const ItemView* found = nullptr;
    for (const auto& view : after) {
      if (view.id == e.id) found = &view;
      for (const auto& child : view.children) {
        if (found == nullptr && child.id == e.id) found = &child;
      }
      if (found != nullptr) break;
    }
    if (found == nullptr) return std::unexpected(failure::no_item(scene, e.id));
    out.push_back(*found);
  }
  return out;
}

}  // namespace corvalith::studio
