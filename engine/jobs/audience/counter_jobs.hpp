// The change of one named counter as one blocking job, for the chat bot's
// counter commands and the counters route: the value written, or the store's
// error (the engine's store failure) or a failed job (its internal failure).
#pragma once

#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/chat/counter_change.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<EngineResult<std::int64_t>> change_counter_job(const Engine& engine, std::string name,
                                                                         store::CounterChange change);

}  // namespace corvalith::engine
