// The answer of every go-live change that saves the configuration: 200 with
// the saved configuration whole, or the change's error.
#pragma once

#include <utility>

#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/golive_config.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// A saved change goes out as a fresh "golive" frame first: a page that took a
// frame made before the change would otherwise be left showing the old settings.
[[nodiscard]] Response saved_config_reply(engine::Engine& engine, engine::EngineResult<golive::GoLiveConfig> saved);

// A change whose body is a `Body`: `change(engine, request, body)` gives the
// engine's task that saves it, answered as above.
template <class Body, class Change>
async::Task<Response> saved_config_route(ServerState state, Request& request, Change change) {
  auto read = read_json_body<Body>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto setting = change(*state.engine, request, std::move(*body));
  co_return saved_config_reply(*state.engine, co_await std::move(setting));
}

}  // namespace corvalith::server
