/*
 * Applies a patch to the application settings and stages a backup to be restored at the next
 * start. A patch is read as free-form JSON, held against what API keys may change, and only then
 * handed to the engine, which answers with the settings to send back. A restore is refused by
 * caller first, before its id is looked at.
 */
#include "server/routes/core/settings_routes.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/jobs/settings/apply_settings.hpp"
#include "server/access/remote_roles.hpp"
#include "server/engine_access.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/db/database.hpp"

namespace corvalith::server {

namespace {

// Tells a real change from a repeated value, so a key may send back the settings it read. With
// lan_access saved as false, a body with false passes and one with true counts as a change; a
// member left out never does, and one not among the current settings does.
bool changes_member(const json::Value& current, const json::Value& body, const char* name) {
  if (!body.contains(name)) return false;
  return !current.contains(name) || current[name] != body[name];
}

}  // namespace

async::Task<Response> patch_settings_route(ServerState state, Request& request) {
  auto read = read_json_body<json::Value>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  if (!body->is_object()) co_return invalid_reply("Settings must be an object.");

  engine::Engine& engine = *state.engine;
  // These checks come before the patch is built: one refused member turns the whole body away, and
  // nothing in it is applied.
  if (request.api_key) {
    const json::Value current = app_settings_value(engine);
    if (changes_member(current, *body, "lan_access") || changes_member(current, *body, "api_keys_over_lan")) {
      co_return api_error_response(api_error(403, "forbidden", "Local API keys can't change LAN access settings.",
                                             "Change Allow other devices in Settings on this PC."));
    }
    if (turns_on_crash_reports(engine, *body)) {
      co_return api_error_response(api_error(403, "forbidden", "Local API keys can't turn on automatic crash reports.",
                                             "Change Send crash reports in Settings on this PC."));
    }
  }
  engine::SettingsPatch patch;
  for (auto it = body->begin(); it != body->end(); ++it) patch.emplace(it.key(), it.value());
  auto apply = engine::apply_settings_patch(engine, std::move(patch));
  auto applied = co_await std::move(apply);
  if (!applied) co_return engine_error_reply(std::move(applied.error()));
  co_return json_reply(200, json::to_text(*applied));
}

async::Task<Response> restore_backup_route(ServerState state, Request& request) {
  // The router's this-computer rule keeps remote devices and API keys out;
  // the check stays here too, as a restore replaces every stored thing.
  if (request.remote || request.api_key || (request.peer && !request.peer->is_loopback())) {
    co_return api_error_response(api_error(403, "forbidden", "Backups are restored on the PC itself.",
                                           "Open Corvalith on the PC to restore a backup."));
  }
  // The route's path must have an id part, as the parameter is dereferenced without a fallback.
  auto stage = engine::stage_backup_restore_job(state.engine->store().data_folder(), *request.param("id"));
  auto staged = co_await std::move(stage);
  if (!staged) co_return engine_error_reply(std::move(staged.error()));
  co_return json_reply(200, R"({"restart_needed":true,"message":"Restart Corvalith to finish restoring."})");
}

}  // namespace corvalith::server
