/*
 * Fills the router's handler list with the Studio's rows, each joining a method and a path to one
 * route function. bind_studio_route wraps the function in a lambda with its own copy of the state,
 * so those rows do not depend on the caller's state object after this returns. Picture and sound
 * channel rows come from functions of their own, given the same state and list. Rows are appended
 * without a look at what the list holds, so a second call on the same list would enter them again.
 */
#include "server/routes/studio/studio_routes.hpp"

#include "server/routes/studio/outputs/brb_route.hpp"
#include "server/routes/studio/outputs/auto_config_routes.hpp"
#include "server/routes/studio/outputs/encode_budget_routes.hpp"
#include "server/routes/studio/sources/picture_routes.hpp"
#include "server/routes/studio/sources/sound_channel_routes.hpp"
#include "server/routes/studio/outputs/preview_pause_route.hpp"
#include "server/routes/studio/scenes/preview_selection_route.hpp"
#include "server/routes/studio/scenes/preview_view_routes.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "server/routes/studio/engine/studio_command_routes.hpp"
#include "server/routes/studio/outputs/studio_output_routes.hpp"
#include "server/routes/studio/engine/studio_reading_routes.hpp"
#include "server/routes/studio/engine/studio_start_route.hpp"
#include "server/routes/studio/engine/studio_restart_route.hpp"
#include "server/routes/studio/engine/studio_stop_route.hpp"

namespace corvalith::server {

// A function bound here must match StudioRoute exactly: a plain function taking ServerState by
// value and Request by reference. A lambda with captures does not convert to that pointer.
void add_studio_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "GET", "/studio/engine", studio_status_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/start", studio_start_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/stop", studio_stop_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/restart", studio_restart_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/record", record_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/replay", replay_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/replay/save", replay_save_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/remux", remux_route);
  // This path has two rows told apart by the method alone, GET here and POST on the next, each
  // with its own function.
  bind_studio_route(state, handlers, "GET", "/studio/engine/encode-budget", encode_budget_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/encode-budget", encode_budget_check_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/auto-config", auto_config_state_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/auto-config/benchmark", auto_config_benchmark_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/auto-config/cancel", auto_config_cancel_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/auto-config/apply", auto_config_apply_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/auto-config/keep", auto_config_keep_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/auto-config/undo", auto_config_undo_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/levels", levels_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/log", studio_log_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/studio-mode/tbar", tbar_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/preview/pause", preview_paused_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/preview/pause", preview_pause_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/preview/selection", preview_selection_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/preview", preview_place_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/preview/cursor", preview_cursor_route);
  // This row and the audio-care one answer with the settings read back after the store, not with
  // the store's own value.
  bind_studio_route(state, handlers, "PUT", "/studio/engine/privacy", privacy_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/audio-care", audio_care_route);
  // The name in braces is the key the route asks for. If only one side were renamed, path_text
  // would find nothing and give the route an empty string, not an error.
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/items", scene_items_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/filters", source_filters_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/scenes", add_scene_route);
  // "/studio/engine/scenes/Main/items/12/ungroup" gives the scene "Main" and the item 12. The id
  // must parse as a signed 64-bit number, so "twelve" gets a 400 before a command is built, while
  // the scene is taken as text.
  bind_studio_route(state, handlers, "POST", "/studio/engine/scenes/{scene}/items/{id}/ungroup", ungroup_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/top-layer", top_layer_route);
  // Here the id is a kind such as "color_source", not an item number, and is read as text. This
  // row and the next both end in kind_route and differ only in the host call it makes.
  bind_studio_route(state, handlers, "GET", "/studio/engine/kinds/{id}/options", kind_options_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/kinds/{id}/defaults", kind_defaults_route);
  add_picture_routes(state, handlers);
  add_sound_channel_routes(state, handlers);
  // The one row bound directly in this function whose path lies outside "/studio/engine".
  bind_studio_route(state, handlers, "POST", "/obs/brb", brb_route);
}

}  // namespace corvalith::server
