// The encode plan's input made from what was copied out of the go-live state:
// every destination of a configuration (the saved one or a proposed one) with
// whether it can start now, the Studio's canvases and this computer's encode
// budget.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "golive/golive_config.hpp"
#include "golive/plan/encode_plan_input.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {

// What the Studio says of its vertical canvas.
struct VerticalCanvasFacts {
  bool on = false;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
};

// Everything the input is made of, already copied out of the state.
struct PlanSources {
  golive::GoLiveConfig config;
  golive::VideoProfile profile;
  golive::EncodeBudgetInput budget;
  std::set<std::string> standing_in;    // destinations whose standby backup stands in now
  std::set<std::string> lighter_route;  // destinations moved to the light encode for a slow route
  std::set<std::string> can_start;
  std::optional<golive::MainEncode> main_encode;
  std::optional<VerticalCanvasFacts> vertical_canvas;  // none: the Studio hasn't said
};

[[nodiscard]] golive::PlanInput build_plan_input(const PlanSources& sources);

// The stream's video as the Studio settings give it.
[[nodiscard]] golive::VideoProfile video_profile_from_settings(const studio::StudioSettings& settings);
// The input re-based on settings the user is about to save; `vertical_size`:
// the Studio's vertical canvas, when it has one.
void apply_settings_profile(golive::PlanInput& input, const studio::StudioSettings& settings,
                            std::optional<std::pair<std::uint32_t, std::uint32_t>> vertical_size);

}  // namespace corvalith::engine
