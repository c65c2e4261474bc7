/*
 * Sends the relay an authorised DELETE for the tip page, then runs the job that deletes the local
 * document. The credential comes first, which registers the install when none is stored. Each
 * failure on the way returns before the delete job is made.
 */
#include "engine/tips/unpublish_tip_page.hpp"

#include <string>
#include <utility>

#include "base/try.hpp"
#include "engine/env_config.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/relay/relay_install.hpp"

namespace corvalith::engine {

async::Task<EngineResult<void>> unpublish_tip_page(EngineRef engine) {
  if (!has_relay(engine->env())) co_return std::unexpected(EngineError::unavailable(std::string(kNoRelayText)));
  auto identifying = ensure_relay_install(engine);
  CORVALITH_CO_TRY(std::string credential, co_await std::move(identifying));

  const connector::http::Client client = relay_http_client(*engine);
  auto sending = client.send({.method = "DELETE",
                              .url = engine->env().relay_url + "/v1/tips/config",
                              .headers = {{"Authorization", "Bearer " + credential, true}}});
  auto answer = co_await std::move(sending);
  if (!answer) {
    co_return std::unexpected(EngineError::unavailable("Couldn't reach the Corvalith relay: " + answer.error().text));
  }
  // Comes before the general check, so these two speak of the install instead of giving the status
  // number.
  if (answer->status == 401 || answer->status == 403) {
    co_return std::unexpected(
        EngineError::unavailable("The Corvalith relay doesn't recognise this install. Try again in a minute."));
  }
  // 404 is a refusal here too: the local document stays and the text ends in "(it answered 404)".
  if (answer->status < 200 || answer->status > 299) {
    co_return std::unexpected(EngineError::unavailable("The relay couldn't take the tip page down (it answered " +
                                                       std::to_string(answer->status) + ")."));
  }
  auto deleting = delete_tips_job(*engine);
  // The job's result is the result of the whole call, so a local failure is reported even though
  // the page is already down.
  co_return co_await std::move(deleting);
}

}  // namespace corvalith::engine
