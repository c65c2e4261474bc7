/*
 * Sends the tip page settings to the relay in one authorised PUT and turns the answer into either
 * an engine error or the document to keep. The install's credential is obtained before the
 * request, a status outside 200 to 299 becomes an error through the refusal helpers, and the local
 * save runs last. Failures return early, so the save is reached only with an answer that carries a
 * config object.
 */
#include "engine/tips/save_tip_page.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "engine/env_config.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/relay/relay_install.hpp"

namespace corvalith::engine {

namespace {

// The relay's own words when it gives them as text, even empty ones.
std::string refusal_message(const json::Value& answer) {
  if (answer.is_object()) {
    auto error = answer.find("error");
    if (error != answer.end() && error->is_object()) {
      // Only a string counts: {"error":{"message":5}} falls through to the fixed sentence below.
      auto message = error->find("message");
      if (message != error->end() && message->is_string()) return message->get<std::string>();
    }
  }
  return "The relay refused the tip page settings.";
}

EngineError refusal(int status, const json::Value& answer) {
  switch (status) {
    case 400:
    case 413:
    case 415:
    case 422: return EngineError::invalid(refusal_message(answer));
    case 401:
    // The relay's own message is not used for 401 and 403; the caller gets a fixed hint about the
    // install instead.
    case 403:
      return EngineError::unavailable(
          "The Corvalith relay doesn't recognise this install. Reconnect Kick or save the tip page again in a minute.");
    case 409: return EngineError::conflict(refusal_message(answer));
    case 429: return EngineError{EngineError::RateLimited{refusal_message(answer)}};
    // Other statuses, such as 404 or 500, count as unavailable but still carry the relay's message
    // when it gave one.
    default: return EngineError::unavailable(refusal_message(answer));
  }
}

// Gives an explicit null for a missing member, so the saved page has the key either way.
json::Value member_or_null(const json::Value& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? json::Value(nullptr) : *it;
}

}  // namespace

async::Task<EngineResult<json::Value>> save_tip_page(EngineRef engine, json::Value settings) {
  if (!has_relay(engine->env())) co_return std::unexpected(EngineError::unavailable(std::string(kNoRelayText)));
  auto identifying = ensure_relay_install(engine);
  CORVALITH_CO_TRY(std::string credential, co_await std::move(identifying));

  const connector::http::Client client = relay_http_client(*engine);
  auto sending = client.send({.method = "PUT",
                              .url = engine->env().relay_url + "/v1/tips/config",
                              .headers = {{"Authorization", "Bearer " + credential, true},
                                          {"Content-Type", "application/json", false}},
                              .body = json::value_to_text(settings)});
  auto answer = co_await std::move(sending);
  if (!answer) {
    co_return std::unexpected(EngineError::unavailable("Couldn't reach the Corvalith relay: " + answer.error().text));
  }
  auto parsed = json::parse_value(answer->body);
  // A body that isn't JSON goes on as null instead of failing here, so the status still decides
  // the kind of error.
  const json::Value body = parsed ? std::move(*parsed) : json::Value(nullptr);
  if (answer->status < 200 || answer->status > 299) co_return std::unexpected(refusal(answer->status, body));

  // For a body that isn't an object this is only a placeholder; the next test turns such a body
  // away before looking at it.
  const auto config = body.is_object() ? body.find("config") : body.end();
  if (!body.is_object() || config == body.end() || !config->is_object()) {
    co_return std::unexpected(
        EngineError::unavailable("The relay saved the tip page but didn't send it back. Reload Tips."));
  }
  json::Value page = *config;
  // Written after the copy, so the address beside config replaces a page_url that config itself
  // may hold.
  page["page_url"] = member_or_null(body, "page_url");
  page["webhooks"] = member_or_null(body, "webhooks");
  auto saving = save_tips_job(*engine, page);
  // A failed save is returned as the error, although the relay has already accepted the settings
  // by then.
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  co_return page;
}

}  // namespace corvalith::engine
