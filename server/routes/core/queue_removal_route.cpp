/*
 * Removes one waiting alert by its id and answers the queue as it stands afterwards. The removal
 * runs inside the engine's queue change, which yields only the view, so whether the id was found
 * comes back through a shared flag.
 */
#include "server/routes/core/queue_removal_route.hpp"

#include <memory>

#include "base/json/json.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

async::Task<Response> remove_queued_alert_route(ServerState state, Request& request) {
  const std::string id = *request.param("alert_id");
  // Set inside the queue's change step, read after it.
  auto removed = std::make_shared<bool>(false);
  auto change = engine::change_alert_queue(*state.engine, [id, removed](core::AlertQueue& q, std::int64_t) {
    *removed = core::remove_waiting_alert(q, id);
    return core::QueueEffects{};
  });
  const auto view = co_await std::move(change);
  // Checked only after the change has been awaited; before that the flag is still false and would
  // turn a good removal into a 404.
  if (!*removed) co_return api_error_response(not_found_error("waiting alert"));
  co_return json_reply(200, json::to_text(view));
}

}  // namespace corvalith::server
