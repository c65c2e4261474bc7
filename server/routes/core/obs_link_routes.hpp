// The link to an external OBS from the page's settings: its status checked
// now (the password shown only as whether there is one), saving an address,
// port and password typed by hand, what OBS's own settings file on this
// computer says, and going back to following that file.
#pragma once

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/obs/obs_link_check.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// {"auto", "detail", "has_password", "host", "port", "scene", "state", "status", "version"}.
[[nodiscard]] json::Value obs_status_to_json(const engine::ObsLinkView& view);

async::Task<Response> obs_link_status_route(ServerState state, Request& request);
async::Task<Response> save_obs_link_route(ServerState state, Request& request);
async::Task<Response> obs_detection_route(ServerState state, Request& request);
async::Task<Response> follow_obs_settings_route(ServerState state, Request& request);

}  // namespace corvalith::server
