// The alert queue's whole state in the one row of alert_queue, so that it
// survives a restart.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/alerts/playing/alert_queue.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

// None before the first save; a stored state that does not read is damaged.
[[nodiscard]] StoreResult<std::optional<core::AlertQueue>> load_alert_queue(Database& db);
[[nodiscard]] StoreStatus save_alert_queue(Database& db, const core::AlertQueue& queue);
// Saves the queue document in its single row, on a connection the caller
// holds; the rows changed.
[[nodiscard]] StoreResult<std::uint64_t> upsert_alert_queue_row(Connection& c, std::string_view state_json);

}  // namespace corvalith::store
