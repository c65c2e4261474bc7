/*
 * Finds the credential for relay requests in the keychain, or registers with the relay when there
 * is none. A new one is answered only after it has been written, so a failed save gives an error
 * and not a credential that would be lost. Keychain reads and writes go through run_blocking,
 * while the request is awaited directly.
 */
#include "engine/relay/relay_install.hpp"

#include <optional>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/try.hpp"
#include "engine/env_config.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

// A member that is missing or isn't text gives an empty text, as does an answer that is no object;
// the tests run in that order so that indexing comes last.
std::string text_member(const json::Value& answer, const char* name) {
  if (!answer.is_object() || !answer.contains(name) || !answer[name].is_string()) return {};
  return answer[name].get<std::string>();
}

}  // namespace

connector::http::Client relay_http_client(const Engine& engine) {
  return connector::http::Client({.user_agent = connector::http::product_user_agent(),
                                  .total_timeout = kRelayRequestLimit,
                                  .ca_bundle = engine.env().ca_bundle});
}

async::Task<EngineResult<std::string>> ensure_relay_install(EngineRef engine) {
  // The keychain may wait on the system's service, so it is asked off the runtime.
  auto reading = run_blocking([e = engine] { return e->secrets().get(kRelayInstallEntry); });
  // Three layers are peeled off here: the macro passes on a failure of the blocking job, the next
  // line one of the keychain, and the optional then tells whether the entry exists.
  CORVALITH_CO_TRY(auto stored, co_await std::move(reading));
  if (!stored) co_return std::unexpected(EngineError::unavailable(store::to_text(stored.error())));
  // Comes before the relay check, so a stored credential is answered even when no relay is set up.
  if (*stored) co_return std::move(**stored);

  if (!has_relay(engine->env())) co_return std::unexpected(EngineError::unavailable(std::string(kNoRelayText)));
  const connector::http::Client client = relay_http_client(*engine);
  auto sending = client.send({.method = "POST", .url = engine->env().relay_url + "/v1/installs", .body = ""});
  auto answer = co_await std::move(sending);
  if (!answer) {
    co_return std::unexpected(EngineError::unavailable("Couldn't reach the Corvalith relay: " + answer.error().text));
  }
  // Every status from 200 to 299 counts as success, so 201 passes as well as 200.
  if (answer->status < 200 || answer->status > 299) {
    co_return std::unexpected(
        EngineError::unavailable("The Corvalith relay refused (status " + std::to_string(answer->status) + ")."));
  }
  auto body = json::parse_value(answer->body);
  if (!body) co_return std::unexpected(EngineError::unavailable(json::to_text(body.error())));
  std::string credential = text_member(*body, "install_id") + "." + text_member(*body, "install_secret");

  // The job takes a copy, as the credential is still needed for the answer below.
  auto writing = run_blocking([e = engine, credential] { return e->secrets().set(kRelayInstallEntry, credential); });
  CORVALITH_CO_TRY(auto written, co_await std::move(writing));
  if (!written) co_return std::unexpected(EngineError::unavailable(store::to_text(written.error())));
  co_return credential;
}

}  // namespace corvalith::engine
