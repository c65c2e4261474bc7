/*
 * Turns Twitch tokens into a running connector. The tokens become an `Auth` that can write renewed
 * ones to the keychain, a Helix client is built on it, and the EventSub session and the connector
 * are both given that client. The restore at start reads the tokens and the account row, then
 * makes the same calls as a fresh sign-in: `save_twitch_account` first, `start_twitch_connector`
 * after it.
 */
#include "engine/accounts/twitch_account.hpp"

#include <utility>

#include "base/log.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/env_config.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/tables/access/accounts.hpp"
#include "twitch/eventsub_session.hpp"
#include "twitch/twitch_connector.hpp"

namespace corvalith::engine {

namespace {
constexpr base::LogTarget kLog{"corvalith_engine::accounts"};
}  // namespace

twitch::TwitchEndpoints twitch_endpoints(const Engine& engine) {
  const auto& a = engine.env().twitch;
  // Filled by position, so the order here must follow the fields of `TwitchEndpoints`.
  return {a.oauth, a.helix, a.eventsub, a.ingest};
}

connector::http::ClientOptions twitch_http_options(const Engine& engine) {
  return {.user_agent = connector::http::product_user_agent(), .ca_bundle = engine.env().ca_bundle};
}

// Writes nothing to the keychain in its own body: it only hands `Auth` the means to do so. That is
// why a fresh sign-in calls `store_twitch_tokens` beforehand.
std::expected<std::shared_ptr<twitch::Auth>, twitch::TwitchError> save_twitch_account(EngineRef engine,
                                                                                      twitch::Tokens tokens) {
  if (engine->env().twitch_client_id.empty()) return std::unexpected(twitch::TwitchError::SignInFailed{"no Twitch app"});
  // The engine holds the connector, and through it the `Auth` and this saver, so the saver must
  // not hold the engine in return.
  std::weak_ptr<Engine> weak = engine;
  twitch::TokenSaver saver = [weak](const twitch::Tokens& t) -> std::expected<void, std::string> {
    auto e = weak.lock();
    if (!e) return std::unexpected(std::string("the engine has stopped"));
    auto saved = e->secrets().set(store::kTwitchTokensEntry, store::tokens_to_json(t));
    if (!saved) return std::unexpected(store::to_text(saved.error()));
    return {};
  };
  return twitch::Auth::create(twitch_endpoints(*engine), engine->env().twitch_client_id, std::move(tokens),
                              std::move(saver), twitch_http_options(*engine));
}

void start_twitch_connector(EngineRef engine, std::string user_id, twitch::Helix helix) {
  twitch::EventSubOptions options;
  options.ca_bundle = engine->env().ca_bundle;
  // Made while `user_id` and `helix` still have their values, since the install below moves both
  // away.
  auto session = twitch::run_eventsub_session(user_id, engine->env().twitch.eventsub, helix,
                                              engine->events().sender(), std::move(options));
  auto task = async::spawn_abortable(engine->executor(), "Twitch EventSub", std::move(session));
  engine->connectors().install(std::make_shared<twitch::TwitchConnector>(std::move(user_id), std::move(helix)),
                               std::move(task));
  engine->platform_changes().bump(core::Platform::Twitch);
}

async::Task<void> restore_twitch_sign_in(EngineRef engine) {
  if (engine->env().twitch_client_id.empty()) co_return;
  auto read = run_blocking([e = engine] {
    return store::load_saved_sign_in<store::Tokens>(e->secrets(), store::kTwitchTokensEntry);
  });
  auto saved = co_await std::move(read);
  if (!saved) co_return;
  // A null pointer means the load ended in something other than an optional sign-in, and an empty
  // optional means none is saved; either way there is nothing to restore.
  auto* tokens = std::get_if<std::optional<store::Tokens>>(&*saved);
  if (tokens == nullptr || !*tokens) co_return;
  auto listing = run_blocking(*engine, [](store::Database& db) { return store::list_accounts(db); });
  auto accounts = co_await std::move(listing);
  if (!accounts) {
    // The one early exit that leaves a log line; the others end the restore without a word.
    base::log_warn(kLog, "the saved Twitch account couldn't be read error={}", to_text(accounts.error()));
    co_return;
  }
  const auto account = std::find_if(accounts->begin(), accounts->end(),
                                    [](const store::ConnectedAccount& a) { return a.platform == "twitch"; });
  // The connector is started for a user id, so a row without one counts as no account.
  if (account == accounts->end() || account->user_id.empty()) co_return;
  auto auth = save_twitch_account(engine, std::move(**tokens));
  if (!auth) co_return;
  start_twitch_connector(engine, account->user_id, twitch::new_helix(std::move(*auth)));
}

}  // namespace corvalith::engine
