// A payment taken back (refund, chargeback, cancelled payment): its goal
// contributions, its share of the stream's money totals and end credits are
// undone, and the streamer is told when the payment was ours to know.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// "A refund", "A chargeback", "A cancelled payment".
[[nodiscard]] std::string_view reversal_reason_text(core::ReversalReason reason);

// Never fails towards the pipeline: a store failure is logged once.
[[nodiscard]] async::Task<void> reverse_tip(EngineRef engine, std::string original_source_id, core::Platform platform,
                                            core::ReversalReason reason);

}  // namespace corvalith::engine
