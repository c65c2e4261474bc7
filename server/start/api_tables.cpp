/*
 * Gathers the server's HTTP handlers and its overlay socket route, then turns them into the
 * finished API tables. The handlers go into one list: a few are written out here, and the rest are
 * appended by one `add_...` call per group of routes. The overlay socket goes into a router of its
 * own. Both are handed to `build_api_tables` at the end, so a route has to be added before that
 * call to be part of the result.
 */
#include "server/start/api_tables.hpp"

#include <vector>

#include "base/try.hpp"
#include "server/pages/media_files.hpp"
#include "server/routes/api_keys.hpp"
#include "server/routes/api_router.hpp"
#include "server/routes/core/core_routes.hpp"
#include "server/routes/golive/golive_routes.hpp"
#include "server/routes/clips/clip_job_routes.hpp"
#include "server/routes/clips/clip_list_route.hpp"
#include "server/routes/moments/marker_routes.hpp"
#include "server/routes/remote_control_routes.hpp"
#include "server/routes/streaminfo/stream_info_routes.hpp"
#include "server/routes/show/obs_control_routes.hpp"
#include "server/routes/show/moments_lane_routes.hpp"
#include "server/routes/show/music_routes.hpp"
#include "server/routes/show/obs_theme_routes.hpp"
#include "server/routes/show/preflight_routes.hpp"
#include "server/routes/show/show_config_routes.hpp"
#include "server/routes/show/show_routes.hpp"
#include "server/routes/studio/scenes/clipboard_routes.hpp"
#include "server/routes/studio/library/collection_import_routes.hpp"
#include "server/routes/studio/outputs/encoder_options_route.hpp"
#include "server/routes/studio/engine/engine_read_routes.hpp"
#include "server/routes/studio/engine/hotkey_capture_route.hpp"
#include "server/routes/studio/engine/live_alerts_route.hpp"
#include "server/routes/studio/engine/speech_model_routes.hpp"
#include "server/routes/studio/engine/transcript_route.hpp"
#include "server/routes/studio/engine/projector_routes.hpp"
#include "server/routes/studio/engine/desktop_tool_routes.hpp"
#include "server/routes/studio/sources/filter_edit_routes.hpp"
#include "server/routes/studio/library/library_routes.hpp"
#include "server/routes/studio/sources/missing_files_routes.hpp"
#include "server/routes/studio/scenes/studio_list_routes.hpp"
#include "server/routes/studio/outputs/moments_config_route.hpp"
#include "server/routes/studio/outputs/side_output_routes.hpp"
#include "server/routes/studio/sources/inspection_routes.hpp"
#include "server/routes/studio/sources/source_action_routes.hpp"
#include "server/routes/studio/scenes/studio_mode_routes.hpp"
#include "server/routes/studio/scenes/vertical_canvas_routes.hpp"
#include "server/routes/studio/scenes/vertical_follow_route.hpp"
#include "server/routes/studio/outputs/streaming_route.hpp"
#include "server/routes/studio/scenes/studio_edit_routes.hpp"
#include "server/routes/studio/studio_routes.hpp"
#include "server/routes/studio/scenes/switch_routes.hpp"
#include "server/routes/studio/scenes/transition_routes.hpp"
#include "server/sockets/live_socket.hpp"
#include "server/sockets/overlay_socket.hpp"
#include "server/spec/api_documents.hpp"

namespace corvalith::server {

// Gives back either the complete tables or a `RouteError`; the caller never receives a partly
// filled set.
std::expected<ApiTables, RouteError> api_tables(const ServerState& state) {
  std::vector<RouteHandler> handlers;
  handlers.push_back({"GET", "/openapi.json", serve_openapi});
  handlers.push_back({"GET", "/asyncapi.json", serve_asyncapi});
  // Only the engine member is copied into this handler, not the whole state. The `id` parameter is
  // read without a check because the pattern itself contains {id}; rename it in one place and the
  // other must follow.
  handlers.push_back({"GET", "/media/{id}", [engine = state.engine](Request& r) {
                        return serve_media_file(engine, *r.param("id"), r.headers);
                      }});
  // `state` is captured by value, here and in the handlers below. The handlers outlive this call,
  // so capturing the reference would leave them pointing at a `ServerState` that the caller may
  // already have destroyed.
  handlers.push_back({"GET", "/api-keys", [state](Request& r) { return list_api_keys_route(state, r); }});
  handlers.push_back({"POST", "/api-keys", [state](Request& r) { return create_api_key_route(state, r); }});
  handlers.push_back({"DELETE", "/api-keys/{id}", [state](Request& r) { return revoke_api_key_route(state, r); }});
  // This socket upgrade is listed with the ordinary GET handlers, unlike the overlay socket, which
  // has its own router below.
  handlers.push_back({"GET", "/live", [state](Request& r) { return live_socket_upgrade(state, r); }});
  // Each call from here on receives the same list and adds its group's handlers to it. A new group
  // needs both its include above and a call here; the include alone registers nothing.
  add_core_routes(state, handlers);
  add_golive_routes(state, handlers);
  add_remote_control_routes(state, handlers);
  add_side_output_routes(state, handlers);
  add_moments_config_routes(state, handlers);
  add_missing_files_routes(state, handlers);
  add_encoder_options_route(state, handlers);
  add_collection_import_routes(state, handlers);
  add_library_routes(state, handlers);
  add_switch_routes(state, handlers);
  add_studio_mode_routes(state, handlers);
  add_vertical_canvas_routes(state, handlers);
  add_vertical_follow_route(state, handlers);
  add_inspection_routes(state, handlers);
  add_source_action_routes(state, handlers);
  add_clipboard_routes(state, handlers);
  add_filter_edit_routes(state, handlers);
  add_studio_list_routes(state, handlers);
  add_engine_read_routes(state, handlers);
  add_hotkey_capture_route(state, handlers);
  add_live_alerts_route(state, handlers);
  add_transcript_route(state, handlers);
  add_speech_model_routes(state, handlers);
  add_projector_routes(state, handlers);
  add_desktop_tool_routes(state, handlers);
  add_transition_routes(state, handlers);
  add_studio_routes(state, handlers);
  add_studio_edit_routes(state, handlers);
  add_studio_streaming_routes(state, handlers);
  add_show_routes(state, handlers);
  add_obs_control_routes(state, handlers);
  add_obs_theme_routes(state, handlers);
  add_marker_routes(state, handlers);
  add_clip_job_routes(state, handlers);
  add_clip_list_route(state, handlers);
  add_preflight_routes(state, handlers);
  add_show_config_routes(state, handlers);
  add_music_routes(state, handlers);
  add_moments_lane_routes(state, handlers);
  add_stream_info_routes(state, handlers);

  // Kept apart from `handlers` because `build_api_tables` takes the socket routes as a separate
  // argument.
  Router sockets;
  // Registering a route can fail. In that case the function returns the error here, before any
  // table is built.
  CORVALITH_CHECK_OR_RETURN(sockets.route("GET", "/o/{token}/ws", [state](Request& r) {
    return overlay_socket_upgrade(state, r);
  }));
  // Both collections are moved out, so neither may be used after this call.
  return build_api_tables(std::move(handlers), std::move(sockets));
}

}  // namespace corvalith::server
