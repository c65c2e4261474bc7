/*
 * Answers three checks that change no settings here: a saved destination by its id, an address and
 * key from the request's body, and the upload. The first and last run through the engine and may
 * fail with its error. The address check goes to the reach test directly and needs no server
 * state.
 */
#include <utility>

#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/reach/destination_reach.hpp"
#include "engine/golive_tasks/reach/upload_check.hpp"
#include "golive/reach/reach.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/golive_bodies.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

namespace {

constexpr std::size_t kMaxTestUrlBytes = 2048;
constexpr std::size_t kMaxTestKeyBytes = 512;

}  // namespace

async::Task<Response> test_saved_destination_route(ServerState state, Request& request) {
  auto testing = engine::test_destination(*state.engine, *request.param("id"));
  auto report = co_await std::move(testing);
  if (!report) co_return engine_error_reply(std::move(report.error()));
  co_return json_reply(200, json::to_text(*report));
}

// The address goes to the test as typed; trimming only tells a blank one.
async::Task<Response> test_address_route(ServerState /*state*/, Request& request) {
  auto read = read_json_body<TestBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Both limits count bytes, so an address of 2048 passes and one of 2049 doesn't. An empty key is
  // accepted.
  if (body->key.size() > kMaxTestKeyBytes || body->url.size() > kMaxTestUrlBytes || base::trim(body->url).empty()) {
    co_return invalid_reply("url: an address up to 2048 letters; key: up to 512.");
  }
  auto testing = golive::test_reach(std::move(body->url), std::move(body->key));
  const auto report = co_await std::move(testing);
  // The test gives a plain report with no error branch, so whatever it finds goes out with status
  // 200.
  co_return json_reply(200, json::to_text(report));
}

async::Task<Response> upload_check_route(ServerState state, Request& /*request*/) {
  auto checking = engine::upload_check(state.engine);
  auto checked = co_await std::move(checking);
  if (!checked) co_return engine_error_reply(std::move(checked.error()));
  co_return json_reply(200, json::to_text(*checked));
}

}  // namespace corvalith::server
