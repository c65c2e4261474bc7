/*
 * Turns the result of a configuration change into its reply; a failed change returns before the
 * publish, so the pages get a new status only for settings that were really saved.
 */
#include "server/routes/golive/golive_answers.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/golive/golive_view.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

Response saved_config_reply(engine::Engine& engine, engine::EngineResult<golive::GoLiveConfig> saved) {
  if (!saved) return engine_error_reply(std::move(saved.error()));
  engine::publish_golive_status(engine);
  return json_reply(200, json::value_to_text(engine::golive_config_to_json(*saved)));
}

}  // namespace corvalith::server
