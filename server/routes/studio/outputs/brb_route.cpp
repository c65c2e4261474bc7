/*
 * Reads the wanted state from the body, hands it to the show's switch under the manual key and
 * answers 200 with what that returned. An unreadable body ends the request before anything is
 * switched.
 */
#include "server/routes/studio/outputs/brb_route.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "show/brb/set_brb.hpp"

namespace corvalith::server {

namespace {

struct BrbBody {
  bool on = false;
};
CORVALITH_JSON_RECORD(BrbBody);
// No json::kDefault here, so the false above doesn't stand in for a member the body leaves out.
CORVALITH_JSON_RECORD_FORM(BrbBody, "BrbBody", json::field("on", &BrbBody::on));

}  // namespace

async::Task<Response> brb_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<BrbBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto switching = show::set_brb(*state.engine, show::kManualBrb, body->on, {});
  auto brb = co_await std::move(switching);
  if (!brb) co_return studio_engine_error_reply(std::move(brb.error()));
  co_return studio_value_reply(200, *brb);
}

}  // namespace corvalith::server
