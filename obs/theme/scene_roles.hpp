// The guess behind a proposed theme plan: which of the user's OBS scenes is a
// break screen by its name, which looks like the live one (its name, its
// capture and camera sources, whether OBS shows it), and the plan that puts
// every theme screen into a scene of its own with the live and chat scenes
// under the matching screens.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/obs/theme_plan.hpp"
#include "obs/control/obs_requests.hpp"

namespace corvalith::obs {

[[nodiscard]] bool is_capture_source_kind(std::string_view kind);
[[nodiscard]] bool is_camera_source_kind(std::string_view kind);

// The next item of a camera kind from the front of `items`, which then starts
// just behind it; none once they run out (and `items` is left empty).
[[nodiscard]] const ObsSceneItem* camera_inputs(std::span<const ObsSceneItem>& items);

[[nodiscard]] bool is_break_scene_name(std::string_view name);
// 0 to 11.
[[nodiscard]] std::uint32_t live_scene_score(const ObsSceneList& list, const ObsScene& scene);

// `prefix` is the design's scene prefix; `screen_keys` the theme's screens in
// design order; scenes that begin with the prefix or are named in `left_out`
// are not the user's own.
[[nodiscard]] core::ThemePlan default_theme_plan(std::string prefix, const std::vector<std::string>& screen_keys,
                                                 const ObsSceneList& list, const std::vector<std::string>& old_sources,
                                                 const std::vector<std::string>& left_out);

// The OBS scene a planned screen goes into; none when it is left out.
[[nodiscard]] std::optional<std::string> screen_scene_name(std::string_view prefix, std::string_view screen_name,
                                                           const core::Place& place);

}  // namespace corvalith::obs
