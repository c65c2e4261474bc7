/*
 * Keeps the portrait canvas as one record inside the document and answers what it shows. Reading
 * works on a copy of that record, joined with the item count of each listed scene. Both ways of
 * adding a scene run add_scene first, then write back a main order without the new name, and list
 * it in the record last, so a refused name leaves the record alone.
 */
#include "studio/canvas/vertical_canvas.hpp"

#include <algorithm>
#include <utility>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/scene_list_edits.hpp"

namespace corvalith::studio {

namespace {

// Touches the switch alone, and only in a record that is already an object, so the scene list and
// current scene outlive a spell of being off.
void set_on(Stage& stage, bool on) {
  (void)edit_document(stage, [&](json::Value& document) {
    json::Value* vertical = member(document, "corvalith", "vertical");
    if (vertical != nullptr && vertical->is_object()) (*vertical)["on"] = on;
  });
}

}  // namespace

std::optional<json::Value> vertical_state(Stage& stage) {
  auto doc = stage.document.read();
  if (!doc) return std::nullopt;
  const json::Value* vertical = member(**doc, "corvalith", "vertical");
  if (vertical == nullptr) return std::nullopt;
  return *vertical;
}

std::optional<VerticalCanvasView> vertical_canvas_view(Stage& stage) {
  const auto state = vertical_state(stage);
  // Comparing with true also turns away a missing "on" and one that is no boolean, such as 1.
  if (!state || !state->is_object() || bool_member(*state, "on") != std::optional<bool>(true)) return std::nullopt;
  VerticalCanvasView view;
  view.current_scene = std::string(text_or_empty(*state, "current_scene"));
  for (auto& name : vertical_scene_order(stage)) {
    const auto items = find_scene(stage, name);
    VerticalSceneEntry entry{name, items && items->is_array() ? items->size() : 0, name == view.current_scene};
    view.scenes.push_back(std::move(entry));
  }
  return view;
}

StageResult<void> vertical_on(Stage& stage, std::string_view scene) {
  // Scenes kept from an earlier time win: the switch goes back on and the name passed in is
  // ignored.
  if (!vertical_scene_order(stage).empty()) {
    set_on(stage, true);
    return {};
  }
  CORVALITH_CHECK_OR_RETURN(add_scene(stage, scene));
  auto order = stage_scene_order(stage);
  // The order is read after add_scene, so it holds the new name, which has to leave it for the
  // scene to belong to one canvas only.
  std::erase(order, std::string(scene));
  set_scene_order(stage, order);
  return edit_document(stage, [&](json::Value& document) {
    if (!document.is_object()) return;
    json::Value& own = object_member(document, "corvalith");
    json::Value vertical = json::Value::object();
    vertical["on"] = true;
    vertical["current_scene"] = std::string(scene);
    json::Value entry = json::Value::object();
    entry["name"] = std::string(scene);
    vertical["scene_order"] = json::Value::array({std::move(entry)});
    own["vertical"] = std::move(vertical);
  });
}

void vertical_off(Stage& stage) {
  if (!vertical_state(stage)) return;
  set_on(stage, false);
}

StageResult<void> add_vertical_scene(Stage& stage, std::string_view scene) {
  if (!vertical_canvas_view(stage)) return std::unexpected(StageError{"Turn the vertical picture on first."});
  // Taken before add_scene, so writing it back drops the new scene from the main list.
  const auto main_order = stage_scene_order(stage);
  CORVALITH_CHECK_OR_RETURN(add_scene(stage, scene));
  set_scene_order(stage, main_order);
  return edit_document(stage, [&](json::Value& document) {
    json::Value* vertical = member(document, "corvalith", "vertical");
    json::Value* order = vertical != nullptr ? member(*vertical, "scene_order") : nullptr;
    if (order == nullptr || !order->is_array()) return;
    json::Value entry = json::Value::object();
    entry["name"] = std::string(scene);
    order->push_back(std::move(entry));
  });
}

}  // namespace corvalith::studio
