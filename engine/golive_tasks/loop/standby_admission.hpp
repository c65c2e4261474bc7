// Whether the standby backups that stand in now may start while the Studio
// streams: all of them together are set against the encodes and destinations
// on air, and when starting them would go over this computer's encode limit or
// move or restart what is live, none starts and each says why. Runs inside the
// reconcile, before it plans.
#pragma once

#include "engine/engine.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kStandbyRefused =
    "Standby backup can't start without exceeding your computer's encode limit or disrupting live destinations.";

// The caller holds `golive_lock` and has refreshed the Studio's output report.
void admit_standby_backups(const Engine& engine, const golive::GoLiveConfig& config);

}  // namespace corvalith::engine
