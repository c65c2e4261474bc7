/*
 * Builds the YouTube client from the engine's environment, installs the connector that runs on it
 * and brings the saved account row up to date. At start, restore_youtube_sign_in needs both saved
 * tokens and a YouTube row; with them it makes the client, starts the connector and leaves the
 * row's refresh running as a kept task. A browser sign-in uses the same make_youtube_api and
 * start_youtube_connector but settles the row itself. The settled mark in the connector map and
 * the engine state lock keep a refresh and a sign-in from working against each other.
 */
#include "engine/accounts/youtube_account.hpp"

#include <algorithm>
#include <utility>

#include "base/async/notify.hpp"
#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/bus/connector_status_frame.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/env_config.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/jobs/audience/account_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/links/creator_links.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/tables/access/accounts.hpp"
#include "youtube/api/channel_lookup.hpp"
#include "youtube/connector/youtube_connector.hpp"
#include "youtube/stream/live_chat_watcher.hpp"

namespace corvalith::engine {

youtube::YoutubeEndpoints youtube_endpoints(const Engine& engine) {
  const auto& g = engine.env().google;
  return {g.oauth_authorize, g.oauth_token, g.youtube, g.live_chat};
}

std::expected<std::shared_ptr<youtube::Api>, youtube::YoutubeError> make_youtube_api(EngineRef engine,
                                                                                     youtube::YoutubeTokens tokens) {
  if (!youtube_sign_in_configured(engine->env())) return std::unexpected(youtube::YoutubeError::Message{"no YouTube app"});
  // The engine's connector map leads to the client, and the client takes this sink; an owning
  // pointer here would close that circle and keep the engine alive for good.
  std::weak_ptr<Engine> weak = engine;
  youtube::TokenSink sink = [weak](const youtube::YoutubeTokens& t) -> std::expected<void, std::string> {
    auto e = weak.lock();
    if (!e) return std::unexpected(std::string("the engine has stopped"));
    // Overwrites the entry that restore_youtube_sign_in reads at the next start. A failed write
    // goes back to the client as text.
    auto saved = e->secrets().set(store::kYoutubeTokensEntry, json::to_text(t));
    if (!saved) return std::unexpected(store::to_text(saved.error()));
    return {};
  };
  return youtube::new_youtube_api(youtube::youtube_http_client(engine->env().ca_bundle), youtube_endpoints(*engine),
                                  {engine->env().youtube_client_id, engine->env().youtube_client_secret},
                                  std::move(tokens), std::move(sink));
}

void start_youtube_connector(EngineRef engine, std::shared_ptr<youtube::Api> api) {
  // One cell for both sides: the watcher and the connector share what is known about the live chat
  // through it.
  auto live = std::make_shared<youtube::LiveCell>();
  auto wake = std::make_shared<async::Notify>();
  auto watcher = youtube::watch_youtube_live_chat(api, engine->events().sender(), std::move(wake), live);
  auto task = async::spawn_abortable(engine->executor(), "YouTube live chat", std::move(watcher));
  engine->connectors().install(std::make_shared<youtube::YoutubeConnector>(std::move(api), std::move(live)),
                               std::move(task));
  // Bumped after the install, so whoever reacts to the change finds the new connector in the map.
  engine->platform_changes().bump(core::Platform::Youtube);
}

// The claim sets the settled mark and tells whether it was already set, so a second call returns
// at once. The mark is given back where the lookup or the row job fails. A handle already in
// place, another channel's tokens or a row changed meanwhile leave it set.
async::Task<void> refresh_youtube_account(EngineRef engine, std::shared_ptr<youtube::Api> api,
                                          store::ConnectedAccount saved) {
  // One refresh at a time, and none once the row is known to be settled.
  if (engine->connectors().claim_youtube_settled()) co_return;
  // A handle that came from a lookup starts with "@": the row is settled.
  const std::string_view login = base::trim(saved.login);
  if (!login.empty() && login.front() == '@') co_return;
  auto lookup = youtube::lookup_youtube_channel(std::move(api));
  auto found = co_await std::move(lookup);
  // Failures stay silent and the next start tries again; tokens of another
  // channel leave the row alone.
  if (!found) {
    engine->connectors().unsettle_youtube();
    co_return;
  }
  if (found->id != saved.user_id) co_return;
  // A channel without a handle gives an empty login, so the row still lacks its "@" and the next
  // start looks it up again.
  YoutubeChannelFound update{saved.user_id, found->handle.value_or(""), found->title, found->avatar_url,
                             saved.connected_at};
  // Beside a sign-in that saves a new row under the same lock.
  auto locking = lock_engine_state(*engine);
  // Taken after the lookup, so a sign-in doesn't wait on that request. The guard lives to the end
  // of the coroutine and covers the status frame and the links too.
  auto state_guard = co_await std::move(locking);
  auto job = refresh_youtube_account_job(*engine, std::move(update));
  auto row = co_await std::move(job);
  // The outer result is the job's own failure, which gives the claim back; the inner one tells
  // whether the row was updated.
  if (!row) {
    engine->connectors().unsettle_youtube();
    co_return;
  }
  // The row changed meanwhile: a newer sign-in wrote it.
  if (!*row) co_return;
  const auto statuses = engine->settings().read([](const SettingsState& s) { return s.platform_states; });
  engine->bus().publish_live(connector_status_frame(statuses));
  auto pushing = push_creator_links(*engine);
  co_await std::move(pushing);
}

async::Task<void> restore_youtube_sign_in(EngineRef engine) {
  if (!youtube_sign_in_configured(engine->env())) co_return;
  // The keychain read may block, so it goes through run_blocking, and the lambda holds its own
  // engine reference while it runs.
  auto read = run_blocking([e = engine] {
    return store::load_saved_sign_in<youtube::YoutubeTokens>(e->secrets(), store::kYoutubeTokensEntry);
  });
  auto saved = co_await std::move(read);
  if (!saved) co_return;
  // Any other alternative of the loaded value is treated like an entry that isn't there: no
  // connector is started.
  auto* tokens = std::get_if<std::optional<youtube::YoutubeTokens>>(&*saved);
  if (tokens == nullptr || !*tokens) co_return;
  auto listing = run_blocking(*engine, [](store::Database& db) { return store::list_accounts(db); });
  auto accounts = co_await std::move(listing);
  if (!accounts) co_return;
  // The user id is required because the refresh compares it with the id of the channel the tokens
  // belong to.
  const auto account = std::find_if(accounts->begin(), accounts->end(), [](const store::ConnectedAccount& a) {
    return a.platform == "youtube" && !a.user_id.empty();
  });
  if (account == accounts->end()) co_return;
  auto api = make_youtube_api(engine, std::move(**tokens));
  if (!api) co_return;
  // Started before the refresh, so chat doesn't wait for the channel lookup. The client is copied
  // here and moved into the refresh below.
  start_youtube_connector(engine, *api);
  auto refresh = refresh_youtube_account(engine, std::move(*api), *account);
  // The task is kept by the engine instead of awaited; the refresh has its own copy of the row,
  // since the account list goes away with this coroutine.
  engine->tasks().keep(async::spawn_abortable(engine->executor(), "YouTube account refresh", std::move(refresh)));
}

}  // namespace corvalith::engine
