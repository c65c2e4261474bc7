// The main loop's fourth rule: while upload protection is on, each tick feeds
// the protection decision one sample per live destination and carries out
// what it decides: pause one destination so the others stay smooth, or bring
// a paused one back. Both take effect through the reconcile.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// Skipped for this tick when `golive_lock` is busy.
async::Task<void> run_upload_protection(EngineRef engine,
                                        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// What a paused destination's row says; `kept_smooth` empty: none is live.
[[nodiscard]] std::string protection_pause_reason(std::string_view kept_smooth);

// Holds a running destination back until protection brings it back, the
// destination kept smooth named in its reason; one in the middle of a live
// quality switch is left alone. The caller holds `golive_lock` and runs the
// reconcile, which stops it.
void pause_destination(Engine& engine, async::MutexGuard& guard, const std::string& id, const std::string& kept_smooth);

}  // namespace corvalith::engine
