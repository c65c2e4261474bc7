// The Studio state document: the one read of scenes, transitions, Studio Mode,
// the vertical canvas and the top layer that the page and the obs-websocket
// server answer from; and the small views of the stage it is built of.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

[[nodiscard]] TransitionInfo current_transition(Stage& stage);
// The first quick transition button (a cut when there is none).
[[nodiscard]] TransitionInfo quick_transition(Stage& stage);
[[nodiscard]] std::vector<TransitionMatrixRule> transition_matrix(Stage& stage);
[[nodiscard]] std::optional<std::string> top_layer_source(Stage& stage);

// Always a document: every view it reads answers a value.
[[nodiscard]] json::Value studio_state(Stage& stage);

}  // namespace corvalith::studio
