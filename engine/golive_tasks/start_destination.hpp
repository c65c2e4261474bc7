// Starting one destination the reconcile chose: a pushed one gets its target
// and a task fed from its group's hub; one the Studio sends itself (SRT, RIST,
// WebRTC) goes to the Studio. Either is registered as running; one that can't
// start keeps the sentence that says why, where the user sees it.
#pragma once

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "golive/golive_config.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kDirectNeedsStudio = "SRT, RIST and WebRTC go out from Studio: go live there.";

// The caller holds `golive_lock`; `plan`, while the Studio runs encode groups,
// names the group that feeds the destination.
async::Task<void> start_destination(EngineRef engine, async::MutexGuard& guard, golive::DestinationConfig d,
                                    const golive::EncodePlan* plan = nullptr);

}  // namespace corvalith::engine
