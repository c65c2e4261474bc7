/*
 * Lists the method, path and handler of the go-live requests and appends them to the router's
 * handlers. A matched request passes through a small lambda that supplies the server state. The
 * handlers share one signature, which lets the table hold plain function pointers; a new route
 * needs a declaration in the header and a row here.
 */
#include "server/routes/golive/golive_routes.hpp"

#include <string_view>

namespace corvalith::server {

namespace {

using RouteFn = async::Task<Response> (*)(ServerState, Request&);

}  // namespace

// Appends only, so rows already in the list stay. Method and path together tell rows apart: POST
// on /golive/destinations adds one, PUT on the same path sets the order.
void add_golive_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  const struct {
    std::string_view method;
    std::string_view path;
    RouteFn fn;
  } routes[] = {
      {"GET", "/golive", golive_view_route},
      {"GET", "/golive/ingest", golive_ingest_route},
      {"POST", "/golive/new-key", new_ingest_key_route},
      {"GET", "/golive/quality-options", quality_options_route},
      {"GET", "/golive/picture", golive_picture_route},
      {"POST", "/golive/destinations", add_destination_route},
      {"PUT", "/golive/destinations", order_destinations_route},
      {"DELETE", "/golive/destinations/{id}", remove_destination_route},
      {"POST", "/golive/destinations/{id}/test", test_saved_destination_route},
      {"POST", "/golive/test", test_address_route},
      {"POST", "/golive/resume/{id}", resume_destination_route},
      {"POST", "/golive/upload-check", upload_check_route},
      {"PUT", "/golive/protection", protection_route},
      {"PUT", "/golive/aitum", aitum_route},
      {"PUT", "/golive/auto-quality", auto_quality_route},
      {"PUT", "/golive/destinations/{id}/enhanced", enhanced_route},
      {"PUT", "/golive/destinations/{id}/quality", quality_route},
      {"PUT", "/golive/destinations/{id}/light", light_route},
      {"GET", "/golive/networks", networks_route},
      {"PUT", "/golive/vertical/source", vertical_source_route},
      {"PUT", "/golive/vertical/cut", vertical_cut_route},
      {"PUT", "/golive/advanced", advanced_route},
      {"POST", "/golive/ffmpeg", ffmpeg_route},
      {"POST", "/golive/obs/setup", obs_setup_route},
      {"POST", "/golive/obs/restore", obs_restore_route},
      {"POST", "/golive/vertical/obs/setup", vertical_obs_setup_route},
      {"POST", "/golive/vertical/obs/restore", vertical_obs_restore_route},
  };
  for (const auto& r : routes) {
    // The table ends with this call, so the lambda takes copies of the state and the function
    // pointer and no reference to the row.
    handlers.push_back({r.method, r.path, [state, fn = r.fn](Request& q) { return fn(state, q); }});
  }
}

}  // namespace corvalith::server
