// The source watchdog: about once a second it looks at every capture source and
// starts a reopen for one that has no feed, was stopped by a fault, reports an
// error or stopped delivering, once its retry time has come; retries back off by
// the source's kind. It also drops parked sources 8 s old.
#pragma once

#include <cstdint>
#include <string>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint64_t kParkedSourceLife = 8 * kNanosPerSecond;
// A source that had delivered and then delivers nothing for this long is stalled.
inline constexpr std::uint64_t kStalledAfter = 5 * kNanosPerSecond;
inline constexpr int kMostReopenWorkers = 8;

// The wait before the next reopen of a source after `tries` failed ones.
[[nodiscard]] std::uint64_t reopen_backoff(SourceKind kind, bool had_worked, std::uint32_t tries);

// The document's name of the source (empty when it has none).
[[nodiscard]] std::string source_name_of(const EngineState& state, SourceId id);

// One pass at engine time `now`; reopens run on their own worker threads.
void run_source_watchdog(const std::shared_ptr<EngineShared>& shared, std::uint64_t now);

// Body of the thread "corvalith-watchdog": passes until the stop flag is set, then
// marks itself done.
void run_watchdog_thread(const std::shared_ptr<EngineShared>& shared);

}  // namespace corvalith::ziroraraz
