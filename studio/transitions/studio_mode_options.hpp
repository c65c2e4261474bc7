// Values the Studio keeps in the collection's own "corvalith" object for its user
// interface: Studio Mode's four options and the quick transition buttons; and the
// refusal of deinterlacing, which the own engine doesn't do.
#pragma once

#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

inline constexpr std::size_t kMostQuickTransitions = 16;

// A copy of "/corvalith/<key>"; null when there is none.
[[nodiscard]] json::Value extension_value(Stage& stage, std::string_view key);
// "corvalith" made an object first when it isn't one.
void set_extension_value(Stage& stage, std::string_view key, json::Value value);

// Stored as an object or a list of up to four booleans; anything damaged reads as
// the defaults.
[[nodiscard]] StudioOptions studio_mode_options(Stage& stage);
void set_studio_mode_options(Stage& stage, const StudioOptions& options);
// Cut and a 300 ms fade unless a list whose every entry reads is stored.
[[nodiscard]] std::vector<TransitionInfo> quick_transitions(Stage& stage);
[[nodiscard]] StageResult<void> set_quick_transitions(Stage& stage, const std::vector<TransitionInfo>& list);
// Only "disable" is taken (and nothing is stored).
[[nodiscard]] StageResult<void> set_deinterlace_mode(Stage& stage, std::string_view mode);

}  // namespace corvalith::studio
