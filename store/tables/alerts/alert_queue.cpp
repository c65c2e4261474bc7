/*
 * Keeps the alert queue as one JSON document in a single table row, replaced whole by a save and
 * parsed back by a load.
 */
#include "store/tables/alerts/alert_queue.hpp"

#include "base/json/json.hpp"
#include "base/try.hpp"

namespace corvalith::store {

// The fixed id 1 turns every save after the first into an update of the same row, so the count is
// 1 either way.
StoreResult<std::uint64_t> upsert_alert_queue_row(Connection& c, std::string_view state_json) {
  return execute(c,
                 "INSERT INTO alert_queue(id, state) VALUES (1, ?1) ON CONFLICT(id) DO UPDATE SET state = excluded.state",
                 {state_json});
}

StoreResult<std::optional<core::AlertQueue>> load_alert_queue(Database& db) {
  CORVALITH_TRY(auto text, db.with_reader_connection([](Connection& c) {
    return query_optional(c, "SELECT state FROM alert_queue WHERE id = 1", {}, col0_text);
  }));
  if (!text) return std::optional<core::AlertQueue>{};
  auto queue = json::from_text<core::AlertQueue>(*text);
  if (!queue) return std::unexpected(StoreError::damaged("alert queue", json::to_text(queue.error())));
  return std::optional(std::move(*queue));
}

StoreStatus save_alert_queue(Database& db, const core::AlertQueue& queue) {
  // Turned into text before the transaction starts, so none is held open during that work.
  const std::string text = json::to_text(queue);
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(upsert_alert_queue_row(c, text));
    return {};
  });
}

}  // namespace corvalith::store
