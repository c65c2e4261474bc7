// YouTube chapters after a stream: some time after it ended, the stream's
// markers go into the description of its YouTube video, and a live alert says
// how that went.
#pragma once

#include <cstdint>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

inline constexpr std::int64_t kChaptersWaitMs = 90'000;

// Starts run_chapters_task when YouTube chapters are on; nobody waits for it.
void start_chapters_task(engine::EngineRef engine, std::int64_t since);

// Never fails: every failure becomes the "No chapters on YouTube" alert.
[[nodiscard]] async::Task<void> run_chapters_task(engine::EngineRef engine, std::int64_t since);

}  // namespace corvalith::show

namespace corvalith::show {

// Puts the chapters task in the engine's slot for the event pipeline's
// "stream ended on YouTube".
void offer_chapters_task(const engine::Engine& engine);

}  // namespace corvalith::show
