// The engine task that keeps stream info's promise to YouTube: after each
// go-live it waits, puts the info that waited for a broadcast on YouTube's
// live broadcast (20 attempts, 15 s apart, while YouTube has no broadcast yet
// or can't be reached), then clears it and puts the real result in place of
// the waiting one in the history.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kYoutubePendingWait{15};
inline constexpr int kYoutubePendingAttempts = 20;

enum class PendingAttempt : std::uint8_t { Finished, TryAgain };

// One attempt: try again only while YouTube has no broadcast yet, can't be
// reached or limits the rate; otherwise the pending info is settled (the
// history's waiting result replaced) unless it changed meanwhile.
[[nodiscard]] async::Task<PendingAttempt> apply_youtube_pending(EngineRef engine);

// Returns when the engine drops its live flag.
[[nodiscard]] async::Task<void> apply_youtube_pending_info(EngineRef engine,
                                                           std::chrono::milliseconds wait = kYoutubePendingWait);

}  // namespace corvalith::engine
