// The alert queue's whole state in the one row of alert_queue, so that it
// survives a restart.
#pragma once

#include <optional>

#include "core/alerts/alert_queue.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

// None before the first save; a stored state that does not read is damaged.
StoreResult<std::optional<core::AlertQueue>> load_alert_queue(Database& db);
StoreStatus save_alert_queue(Database& db, const core::AlertQueue& queue);

}  // namespace corvalith::store
