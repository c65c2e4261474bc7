#include "server/routes/studio/engine/hotkey_capture_route.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

struct CaptureKeys {
  bool on = false;
};
CORVALITH_JSON_RECORD(CaptureKeys);
CORVALITH_JSON_RECORD_FORM(CaptureKeys, "CaptureKeys", json::field("on", &CaptureKeys::on))

async::Task<Response> capture_keys_route(ServerState state, Request& request) {
  auto read = read_json_body<CaptureKeys>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The host answers at once, on this thread.
  if (auto host = engine::studio_host_or_unavailable(*state.engine)) (*host)->capture_hotkey(body->on);
  co_return Response::empty(204);
}

}  // namespace

void add_hotkey_capture_route(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/keys/capture", capture_keys_route);
}

}  // namespace corvalith::server
