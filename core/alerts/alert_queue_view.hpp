// The alert queue as the page and API clients see it: the two flags, the
// alert on screen and the waiting ones in queue order. The saved queue's
// tuning, release time, deadline and acknowledgement stay out.
#pragma once

#include "base/json/value_fwd.hpp"
#include "core/alerts/alert_queue.hpp"

namespace corvalith::core {

[[nodiscard]] json::Value alert_queue_state_to_json(const AlertQueue& queue);

}  // namespace corvalith::core
