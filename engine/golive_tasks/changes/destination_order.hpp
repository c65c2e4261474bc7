// The destination list in a new order with each destination switched on or
// off, also while a stream is live: the change is checked against what is on
// air first without the go-live lock, so a refusal needn't wait for it, then
// again under it on a fresh copy, saved, and the running session brought in
// line at once; destinations that joined the stream get its title and category.
//
//   auto saved = co_await change_destination_order(engine, items, false, false);
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/destination_edits.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

// `confirm_upload`, `confirm_last`: the user said yes to the two questions a
// live change may ask (more upload than measured, the last sending destination off).
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> change_destination_order(
    EngineRef engine, std::vector<golive::OrderItem> items, bool confirm_upload, bool confirm_last);

}  // namespace corvalith::engine
