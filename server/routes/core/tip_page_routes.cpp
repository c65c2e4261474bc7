/*
 * Reads, saves and takes down the hosted tip page's settings. Reading uses the copy saved under
 * the tips key, whereas saving and taking down are engine tasks that are awaited to their end, so
 * their outcome is the answer. Failures from the engine go through the same error reply in each
 * route.
 */
#include "server/routes/core/tip_page_routes.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/settings/settings_keys.hpp"
#include "engine/tips/save_tip_page.hpp"
#include "engine/tips/unpublish_tip_page.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// What the page reads before any tip page was saved.
json::Value no_tip_page() {
  // Every member is present with null, so the page can read them by name without first asking
  // whether a tip page exists.
  json::Value out = json::Value::object();
  for (const char* member : {"handle", "display_name", "message", "page_url", "webhooks", "razorpay", "kofi", "stripe"}) {
    out[member] = nullptr;
  }
  return out;
}

}  // namespace

async::Task<Response> read_tip_page_route(ServerState state, Request&) {
  auto reading = engine::read_setting_json_job(*state.engine, std::string(engine::settings_key::kTips));
  auto saved = co_await std::move(reading);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  // There are two layers here: the outer result was checked for failure above, and the inner
  // optional is empty when nothing was saved. That case is a normal 200 with the null members, not
  // a 404.
  co_return json_reply(200, json::value_to_text(*saved ? std::move(**saved) : no_tip_page()));
}

// The relay checks the members; the program passes the object on whole.
async::Task<Response> save_tip_page_route(ServerState state, Request& request) {
  auto read = read_json_body<json::Value>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Only the outer shape is checked here, so an array or a bare string is turned away before the
  // engine is called.
  if (!body->is_object()) {
    co_return api_error_response(api_error(400, "invalid", "The tip page settings must be an object.",
                                           "Send { handle, display_name, message, razorpay?, kofi?, stripe? }."));
  }
  auto saving = engine::save_tip_page(state.engine, std::move(*body));
  auto page = co_await std::move(saving);
  if (!page) co_return engine_error_reply(std::move(page.error()));
  // The page gets the engine's answer, not an echo of what it sent.
  co_return json_reply(200, json::value_to_text(*page));
}

async::Task<Response> unpublish_tip_page_route(ServerState state, Request&) {
  auto taking_down = engine::unpublish_tip_page(state.engine);
  auto done = co_await std::move(taking_down);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  co_return Response::empty(204);
}

}  // namespace corvalith::server
