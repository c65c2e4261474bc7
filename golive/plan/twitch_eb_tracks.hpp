// Twitch enhanced broadcasting against this computer's encode budget: how many
// video tracks the plan can keep before Twitch is asked, whether the versions
// Twitch asked for fit, and the main encode those versions make.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "golive/plan/encode_plan_input.hpp"
#include "golive/twitch_eb/twitch_eb.hpp"

namespace corvalith::golive {

// The main video and its smaller versions the plan keeps for the first
// enhanced-broadcasting destination; none when no such destination is planned.
[[nodiscard]] std::optional<std::uint32_t> plan_twitch_eb_tracks(const PlanInput& input);

// Every version of `main_encode` fits beside the rest of the plan.
[[nodiscard]] bool plan_with_twitch_eb(const PlanInput& input, const MainEncode& main_encode);

// The outputs after the first that can be versions of a `main_height` picture:
// lower, wider and taller than 1, even on both sides; at most four, each at its
// "bitrate" and at least 300 kbps.
[[nodiscard]] std::vector<RenditionStep> renditions_from_outputs(const std::vector<twitch_eb::Encode>& outputs,
                                                                 std::uint32_t main_height);

// The main encode a list of outputs describes: the first output with the
// others as its versions; none without outputs.
[[nodiscard]] std::optional<MainEncode> studio_encode_profile(const std::vector<twitch_eb::Encode>& outputs,
                                                              const CanvasProfile& main);

}  // namespace corvalith::golive
