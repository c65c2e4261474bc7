/*
 * Builds the Kick and Facebook connectors and puts them in the engine's connector map, at start
 * from what the keychain holds. Kick needs two saved things, the tokens and the broadcaster id
 * from the account row, while Facebook's saved page is enough alone. Kick events come in as
 * payloads given to a handler, and Facebook comments through a feed task started with the
 * connector; both go on to the engine's event handling.
 */
#include "engine/accounts/kick_facebook_accounts.hpp"

#include <utility>

#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/env_config.hpp"
#include "facebook/comment_feed.hpp"
#include "facebook/facebook_connector.hpp"
#include "kick/kick_connector.hpp"
#include "kick/kick_events.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

namespace {

connector::http::ClientOptions client_options(const Engine& engine) {
  return {.user_agent = connector::http::product_user_agent(), .ca_bundle = engine.env().ca_bundle};
}

}  // namespace

void start_kick_connector(EngineRef engine, kick::KickTokens tokens, std::string broadcaster_id) {
  // The saver ends up inside the connector that the engine itself holds, so a strong pointer here
  // would form a cycle and keep the engine alive.
  std::weak_ptr<Engine> weak = engine;
  kick::KickSaver saver = [weak](const kick::KickTokens& t) -> std::expected<void, std::string> {
    auto e = weak.lock();
    if (!e) return std::unexpected(std::string("the engine has stopped"));
    auto saved = e->secrets().set(store::kKickTokensEntry, store::kick_tokens_to_json(t));
    if (!saved) return std::unexpected(store::to_text(saved.error()));
    return {};
  };
  // Renewals go through the relay's sign-in service, which isn't here.
  kick::KickRefresher refresher = [](std::string) -> async::Task<std::expected<kick::KickTokens, kick::KickError>> {
    co_return std::unexpected(kick::KickError::SignInNeeded{});
  };
  auto api = std::make_shared<kick::KickApi>(engine->env().kick_api, std::move(tokens), std::move(refresher),
                                             std::move(saver), client_options(*engine));
  // No task goes with this connector, since Kick events arrive through `handle_kick_event_item`.
  engine->connectors().install(std::make_shared<kick::KickConnector>(std::move(api), std::move(broadcaster_id)),
                               std::nullopt);
  engine->platform_changes().bump(core::Platform::Kick);
}

void start_facebook_connector(EngineRef engine, facebook::Page page) {
  auto graph = std::make_shared<const facebook::Graph>(engine->env().facebook_graph, page.id, page.access_token,
                                                       client_options(*engine));
  // The feed is given the graph before the pointer is moved into the connector below, so both
  // share one client.
  auto feed = facebook::run_facebook_comment_feed(graph, engine->events().sender());
  auto task = async::spawn_abortable(engine->executor(), "Facebook comments", std::move(feed));
  engine->connectors().install(std::make_shared<facebook::FacebookConnector>(std::move(graph)), std::move(task));
}

async::Task<void> handle_kick_event_item(EngineRef engine, json::Value payload) {
  if (!engine->connectors().connector_for(core::Platform::Kick)) co_return;
  // A missing type, id or body doesn't stop the item here: the mapper is given an empty string or
  // a default value instead.
  const std::string type = connector::text_at(payload, "/type").value_or("");
  const std::string id = connector::text_at(payload, "/message_id").value_or("");
  const json::Value* body = connector::find_at(payload, "/body");
  auto event = kick::map_kick_webhook_event(type, id, body ? *body : json::Value(), base::now_unix_ms());
  auto pushing = push_engine_event(*engine, std::move(event));
  (void)co_await std::move(pushing);
}

async::Task<void> restore_kick_and_facebook_sign_ins(EngineRef engine) {
  auto reading = run_blocking([e = engine] {
    return std::make_pair(store::load_saved_sign_in<store::KickTokens>(e->secrets(), store::kKickTokensEntry),
                          store::load_saved_sign_in<facebook::Page>(e->secrets(), store::kFacebookPageEntry));
  });
  auto saved = co_await std::move(reading);
  if (!saved) co_return;
  // Facebook comes first because the returns below, taken when Kick has nothing saved, would
  // otherwise skip it.
  if (auto* page = std::get_if<std::optional<facebook::Page>>(&saved->second); page && *page) {
    start_facebook_connector(engine, std::move(**page));
  }
  auto* tokens = std::get_if<std::optional<store::KickTokens>>(&saved->first);
  if (tokens == nullptr || !*tokens) co_return;
  auto listing = run_blocking(*engine, [](store::Database& db) { return store::list_accounts(db); });
  auto accounts = co_await std::move(listing);
  if (!accounts) co_return;
  for (const auto& a : *accounts) {
    if (a.platform == "kick" && !a.user_id.empty()) {
      // Moving the tokens out inside a loop relies on the return that follows: only the first
      // fitting row may use them.
      start_kick_connector(engine, std::move(**tokens), a.user_id);
      co_return;
    }
  }
}

}  // namespace corvalith::engine
