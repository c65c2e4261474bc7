/*
 * Reads and patches the saved links, with the engine doing the work and its text sent on as it is.
 * Both routes answer 200 with the engine's result or send its error; the patch first needs a body
 * that parses.
 */
#include "server/routes/core/links_route.hpp"

#include "base/json/value.hpp"
#include "engine/links/creator_links.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

async::Task<Response> read_links_route(ServerState state, Request&) {
  auto reading = engine::creator_links_view(*state.engine);
  auto answer = co_await std::move(reading);
  if (!answer) co_return engine_error_reply(std::move(answer.error()));
  co_return json_reply(200, std::move(*answer));
}

async::Task<Response> patch_links_route(ServerState state, Request& request) {
  // Read as a plain JSON value, not a record, so no fixed set of members is imposed here.
  auto read_body = read_json_body<json::Value>(request);
  auto body = co_await std::move(read_body);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto patch = engine::patch_creator_links(*state.engine, *body);
  auto answer = co_await std::move(patch);
  if (!answer) co_return engine_error_reply(std::move(answer.error()));
  co_return json_reply(200, std::move(*answer));
}

}  // namespace corvalith::server
