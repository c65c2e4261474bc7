/*
 * Both handlers await one engine job and answer with the list of backups it returns, or with the
 * job's error.
 */
#include "server/routes/core/backup_routes.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "engine/jobs/backup_jobs.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

async::Task<Response> list_backups_route(ServerState state, Request&) {
  auto listing = engine::list_backups_job(*state.engine);
  auto list = co_await std::move(listing);
  if (!list) co_return engine_error_reply(std::move(list.error()));
  co_return json_reply(200, json::to_text(*list));
}

// The job returns a list and not just the new backup, so a client can redraw from this one answer.
async::Task<Response> make_backup_route(ServerState state, Request&) {
  auto making = engine::make_manual_backup_job(*state.engine);
  auto list = co_await std::move(making);
  if (!list) co_return engine_error_reply(std::move(list.error()));
  co_return json_reply(201, json::to_text(*list));
}

}  // namespace corvalith::server
