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

inline constexpr std::string_view kProtectionPaused = "Paused by upload protection to keep your other destinations smooth.";

// Holds a running destination back until protection brings it back; the log
// names `kept_smooth`, the destination kept smooth (empty: none is live). The
// caller holds `golive_lock` and runs the reconcile, which stops it.
void pause_destination(Engine& engine, async::MutexGuard& guard, const std::string& id, const std::string& kept_smooth);

}  // namespace corvalith::engine
