/*
 * These handlers serve the quotes and counters kept for the chat bot. Those with a body read it
 * first, then hand the values to an engine operation and await its result. The small reply helpers
 * turn such a result into JSON or an error answer, so success statuses are given where the
 * handlers call them. Deleting answers 204 without a body.
 */
#include "server/routes/core/chat_bot_data_routes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/jobs/audience/quote_edits.hpp"
#include "engine/labels/counter_edits.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

struct QuoteBody {
  std::string text;
};
CORVALITH_JSON_RECORD(QuoteBody);
CORVALITH_JSON_RECORD_FORM(QuoteBody, "QuoteBody", json::field("text", &QuoteBody::text))

// The op's words are checked by the engine, in their place among the refusals.
struct ChangeBody {
  std::string op;
  // May be left out of the body. It is passed on as an empty optional, so the engine can tell a
  // missing amount from 0.
  std::optional<std::int64_t> amount;
};
CORVALITH_JSON_RECORD(ChangeBody);
CORVALITH_JSON_RECORD_FORM(ChangeBody, "ChangeBody", json::field("op", &ChangeBody::op),
                           json::field("amount", &ChangeBody::amount, json::kDefault))

Response view_reply(unsigned status, engine::EngineResult<json::Value> view) {
  // For counter operations, whose result is already JSON and needs no conversion.
  if (!view) return engine_error_reply(std::move(view.error()));
  return json_reply(status, json::to_text(*view));
}

// Quotes come from the engine as stored records and go through quote_to_json, the same form the
// list uses.
Response quote_reply(unsigned status, engine::EngineResult<store::Quote> quote) {
  if (!quote) return engine_error_reply(std::move(quote.error()));
  return json_reply(status, json::to_text(engine::quote_to_json(*quote)));
}

}  // namespace

async::Task<Response> add_quote_route(ServerState state, Request& request) {
  auto read = read_json_body<QuoteBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // A quote added here has no chat author, so the engine's fixed dashboard author is given.
  auto adding = engine::add_quote(*state.engine, std::move(body->text), std::string(engine::kDashboardAuthor));
  co_return quote_reply(201, co_await std::move(adding));
}

async::Task<Response> edit_quote_route(ServerState state, Request& request) {
  // Copied before the body is awaited and parsed after it. A request with both a broken body and
  // an id such as "abc" is therefore refused for its body.
  const std::string segment = *request.param("id");
  auto read = read_json_body<QuoteBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  const auto id = parse_int_param(segment, "quote");
  // The result is const, so its error is copied into the reply and not moved.
  if (!id) co_return api_error_response(id.error());
  auto editing = engine::edit_quote(*state.engine, *id, std::move(body->text));
  co_return quote_reply(200, co_await std::move(editing));
}

async::Task<Response> change_counter_route(ServerState state, Request& request) {
  // Copied out of the request so it can be moved into the engine call once the body has been read.
  std::string name = *request.param("name");
  auto read = read_json_body<ChangeBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The op goes on as received, so an unknown word is refused by the engine and not here.
  engine::CounterAsk ask{std::move(body->op), body->amount};
  auto changing = engine::change_counter(*state.engine, std::move(name), std::move(ask));
  co_return view_reply(200, co_await std::move(changing));
}

// The body is a set of named members and not a fixed record, so the engine sees exactly which
// members the caller sent.
async::Task<Response> edit_counter_route(ServerState state, Request& request) {
  std::string name = *request.param("name");
  auto read = read_json_body<engine::CounterPatch>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto editing = engine::edit_counter(*state.engine, std::move(name), std::move(*body));
  co_return view_reply(200, co_await std::move(editing));
}

async::Task<Response> list_quotes_route(ServerState state, Request&) {
  auto listing = engine::list_quotes(*state.engine);
  auto quotes = co_await std::move(listing);
  if (!quotes) co_return engine_error_reply(std::move(quotes.error()));
  // Begun as an array, so that having no quotes answers [] and not null.
  json::Value out = json::Value::array();
  for (const auto& q : *quotes) out.push_back(engine::quote_to_json(q));
  co_return json_reply(200, json::value_to_text(out));
}

async::Task<Response> delete_quote_route(ServerState state, Request& request) {
  // With no body to read, the id is checked at once, and one that doesn't parse never reaches the
  // engine.
  const auto id = parse_int_param(*request.param("id"), "quote");
  if (!id) co_return api_error_response(id.error());
  auto removing = engine::remove_quote(*state.engine, *id);
  auto removed = co_await std::move(removing);
  if (!removed) co_return engine_error_reply(std::move(removed.error()));
  co_return Response::empty(204);
}

// The view is built without waiting on a task and has no error to pass on.
async::Task<Response> list_counters_route(ServerState state, Request&) {
  co_return json_reply(200, json::value_to_text(engine::counters_view(*state.engine)));
}

async::Task<Response> create_counter_route(ServerState state, Request& request) {
  // Read as an object of members, so that any other body is the reader's refusal.
  auto read = read_json_body<engine::CounterPatch>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Begun as an object, so that a body of {} reaches the engine as an empty object and not as
  // null.
  json::Value object = json::Value::object();
  // Values are moved out of the patch while names are copied, so the body must not be read after
  // this loop.
  for (auto& [member, value] : *body) object[member] = std::move(value);
  auto creating = engine::create_counter(*state.engine, std::move(object));
  co_return view_reply(201, co_await std::move(creating));
}

// The name goes to the engine as it stands in the path; whether such a counter can be deleted is
// for the engine to answer.
async::Task<Response> delete_counter_route(ServerState state, Request& request) {
  auto deleting = engine::delete_counter(*state.engine, *request.param("name"));
  auto deleted = co_await std::move(deleting);
  if (!deleted) co_return engine_error_reply(std::move(deleted.error()));
  co_return Response::empty(204);
}

}  // namespace corvalith::server
