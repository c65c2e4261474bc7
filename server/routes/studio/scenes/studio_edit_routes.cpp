/*
 * Fills the router's table with the scene, item and source edit routes, pairing each method and
 * path with the coroutine that serves it. Handlers are appended, so those already in the list
 * stay.
 */
#include "server/routes/studio/scenes/studio_edit_routes.hpp"


namespace corvalith::server {

void add_studio_edit_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // Wraps a route that takes state and request into a handler that takes the request alone. The
  // state is captured by copy, so handlers don't depend on the caller's reference once this
  // function has returned.
  auto bind = [&](std::string_view method, std::string_view path, auto route) {
    handlers.push_back({method, path, [state, route](Request& r) { return route(state, r); }});
  };
  bind("POST", "/studio/engine/scenes/{scene}/items", add_scene_item_route);
  bind("PUT", "/studio/engine/scenes/{scene}/items/{id}/box", item_box_route);
  bind("PUT", "/studio/engine/scenes/{scene}/items/boxes", item_boxes_route);
  bind("PUT", "/studio/engine/scenes/{scene}/items/{id}/crop", item_crop_route);
  bind("PUT", "/studio/engine/scenes/{scene}/items/{id}/transform", item_transform_route);
  bind("POST", "/studio/engine/scenes/{scene}/items/{id}/edit", item_edit_route);
  bind("PUT", "/studio/engine/scenes/{scene}/items/{id}/group", item_group_route);
  bind("PUT", "/studio/engine/scenes/{scene}/items/{id}/order", item_order_route);
  bind("POST", "/studio/engine/scenes/{scene}/move", scene_move_route);
  bind("POST", "/studio/engine/scenes/{scene}/duplicate", scene_duplicate_route);
  bind("PUT", "/studio/engine/sources/{name}/audio", source_audio_route);
  bind("POST", "/studio/engine/sources/{name}/filters", source_filter_add_route);
}

}  // namespace corvalith::server
