// The obs-websocket requests on the items of a scene: list, find, create,
// remove and duplicate them, read and write their placement, their shown and
// locked flags and their place in the stack. Every request resolves its scene
// first and reads the Studio afresh; the ids are the Studio's own.
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_scene_item_request(std::string_view type);

// Only for the types `is_scene_item_request` names.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_scene_item_request(engine::EngineRef engine,
                                                                                      std::string type,
                                                                                      json::Value data);

// The `sceneItems` of GetSceneItemList from the Studio's item list (top
// first): highest index first; an item without a text name is left out but
// keeps its place in the count.
[[nodiscard]] json::Value scene_item_entries(const json::Value& items);

}  // namespace corvalith::server
