/*
 * Answers read-only views of what the engine keeps: connected accounts, app settings, alert rules
 * and goals. The accounts come from an engine job that is awaited and can fail, so that route has
 * an error answer. The other three take their data directly from the settings in memory and answer
 * 200 without waiting for anything.
 */
#include "server/routes/core/saved_state_routes.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/labels/goals.hpp"
#include "core/links/resolved_links.hpp"
#include "engine/jobs/audience/account_jobs.hpp"
#include "engine/settings/settings_service.hpp"
#include "server/engine_access.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/route_views.hpp"

namespace corvalith::server {

namespace {

// A connected account as the page shows it; its tokens and scopes stay behind.
struct AccountEntry {
  std::optional<std::string> avatar_url;
  std::int64_t connected_at = 0;
  std::string login;
  std::string name;
  std::string platform;
  bool scopes_ok = true;
  std::optional<std::string> url;
};
CORVALITH_JSON_RECORD(AccountEntry);
CORVALITH_JSON_RECORD_FORM(AccountEntry, "AccountEntry", json::field("avatar_url", &AccountEntry::avatar_url),
                           json::field("connected_at", &AccountEntry::connected_at),
                           json::field("login", &AccountEntry::login), json::field("name", &AccountEntry::name),
                           json::field("platform", &AccountEntry::platform),
                           json::field("scopes_ok", &AccountEntry::scopes_ok), json::field("url", &AccountEntry::url))

}  // namespace

async::Task<Response> list_accounts_route(ServerState state, Request&) {
  auto listing = engine::list_accounts_job(*state.engine);
  auto accounts = co_await std::move(listing);
  if (!accounts) co_return engine_error_reply(std::move(accounts.error()));
  std::vector<AccountEntry> out;
  for (const auto& a : *accounts) {
    // Filled by position, so the order must follow the members of AccountEntry. The account's
    // display_name is answered as "name", and the page address is worked out here from platform,
    // login and user id.
    out.push_back({a.avatar_url, a.connected_at, a.login, a.display_name, a.platform, true,
                   core::channel_page_url(a.platform, a.login, a.user_id)});
  }
  co_return json_reply(200, json::to_text(out));
}

async::Task<Response> read_settings_route(ServerState state, Request&) {
  co_return json_reply(200, json::value_to_text(app_settings_value(*state.engine)));
}

async::Task<Response> list_alert_rules_route(ServerState state, Request&) {
  // The lambda returns the rules by value, so the JSON is written from a copy after the read has
  // ended, and later changes to the settings can't touch it.
  const auto rules = state.engine->settings().read([](const engine::SettingsState& s) { return s.alert_rules; });
  co_return json_reply(200, json::to_text(rules));
}

async::Task<Response> list_goals_route(ServerState state, Request&) {
  // Copied out in the same way as the alert rules, but turned into JSON by goals_to_json instead
  // of a record form.
  const auto goals = state.engine->settings().read([](const engine::SettingsState& s) { return s.goals; });
  co_return json_reply(200, json::value_to_text(goals_to_json(goals)));
}

}  // namespace corvalith::server
