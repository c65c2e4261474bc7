// The stream stop that waits after a show's end: after the delay it stops the
// stream under the two stream-switch locks and writes the outcome over the
// waiting step, unless the show or the stream changed meanwhile (a new show, a
// second ending, a stream started or stopped elsewhere), in which case it
// stands down and leaves the stream alone.
#pragma once

#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

struct DelayedStop {
  std::string run_id;                 // the ended session's id
  std::uint64_t generation = 0;       // the show's when the stop was armed
  std::uint64_t stream_start_seq = 0;
  std::uint32_t delay_s = 0;
};

[[nodiscard]] async::Task<void> run_delayed_stop(engine::EngineRef engine, DelayedStop stop);

}  // namespace corvalith::show
