// The checklist's last rows: whether each destination the show goes live to
// answers (a test at most once a minute per destination), then a warning when
// the last upload check found the upload too small for them.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/golive_config.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

inline constexpr std::chrono::seconds kDestinationTestFresh{60};

// The destinations a show streams to: the switched-on ones, in the configured order.
[[nodiscard]] std::vector<golive::DestinationConfig> selected_destinations(const golive::GoLiveConfig& config);

// Those without a test stored less than 60 s before `now`.
[[nodiscard]] std::vector<golive::DestinationConfig> select_untested_destinations(
    const std::vector<golive::DestinationConfig>& selected,
    const std::map<std::string, engine::DestinationCheck>& stored, std::chrono::steady_clock::time_point now);

async::Task<void> add_destination_rows(PreflightRun& run);

}  // namespace corvalith::show
