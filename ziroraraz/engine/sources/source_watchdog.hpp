// The source watchdog keeps the capture sources alive. About once a second a pass
// looks at every source with a spec and decides whether it must be opened again:
// it faulted, lost its feed, reports an error, never sent a first frame, stopped
// sending, got its permission back, or its camera says so. A reopen runs on a
// short-lived worker thread, never under the engine lock; at most 2 hold a slot at a
// time, 2 may be alive per source and 8 in the engine, and a worker that hangs gives
// its slot back after 60 s. A pass also drops parked captures 8 s old and posts the
// notice of a microphone that dropped out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ziroraraz/engine/engine_shared.hpp"
#include "ziroraraz/engine/sources/reopen_worker.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint64_t kParkedSourceLife = 8 * kNanosPerSecond;
inline constexpr std::uint64_t kReopenTimeout = 60 * kNanosPerSecond;
inline constexpr std::uint32_t kMostReopensInFlight = 2;
inline constexpr std::uint32_t kMostReopenWorkers = 8;
inline constexpr std::uint32_t kMostReopenWorkersPerSource = 2;

// Starts a worker thread with the body; the system's error when it couldn't (the
// body is then dropped, which gives its job's counts back).
using ReopenSpawner = std::function<std::optional<std::string>(std::move_only_function<void()> body)>;
// The engine's: a detached thread named "ziroraraz-reopen".
[[nodiscard]] std::optional<std::string> start_reopen_thread(std::move_only_function<void()> body);

// One pass at engine time `now`.
void run_source_watchdog(const std::shared_ptr<EngineShared>& shared, std::uint64_t now,
                         const ReopenSpawner& spawn = start_reopen_thread);

// With the engine lock held: forgets the reopen records of sources that left, keeping
// those whose workers still run until they end.
void reconcile_reopen_workers(EngineState& state);

// Body of the thread "corvalith-watchdog": a pass about once a second, never sooner
// than 100 ms after the last, sooner when a worker asks for one or a microphone's
// retry falls due; until the stop flag is set, then it marks itself done.
void run_watchdog_thread(const std::shared_ptr<EngineShared>& shared);

}  // namespace corvalith::ziroraraz
