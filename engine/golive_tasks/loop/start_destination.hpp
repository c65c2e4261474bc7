// Starting one destination the reconcile chose: a pushed one gets its target
// and a task fed from its group's hub; one the Studio sends itself (SRT, RIST,
// WebRTC) goes to the Studio. Either is registered as running; one that can't
// start keeps the sentence that says why, where the user sees it.
#pragma once

#include <optional>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "golive/golive_config.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/push/destination_supervisor.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kDirectNeedsStudio = "SRT, RIST and WebRTC go out from Studio: go live there.";

// The caller holds `golive_lock`; `plan`, while the Studio runs encode groups,
// names the group that feeds the destination.
async::Task<void> start_destination(EngineRef engine, async::MutexGuard& guard, golive::DestinationConfig d,
                                    const golive::EncodePlan* plan = nullptr);

// A pushed destination whose target is resolved: its task reads `feed`'s hub
// (first from `head_start`, a subscription of it taken earlier, when given)
// and it is registered as running, in place of an entry it replaces. The
// caller holds `golive_lock`.
async::Task<void> launch_pushed_destination(EngineRef engine, std::string id, golive::PushDestination target,
                                            FeedGroup feed,
                                            std::optional<golive::HubSubscription> head_start = std::nullopt);

}  // namespace corvalith::engine
