// Which transition plays when the program goes from one scene to another: rules of
// the transition matrix (From, To, a named transition; either end Any) and the
// simpler per-scene choice of the scene entered. The choice at a switch is
// transition_for_switch (studio/document/transitions.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/stage.hpp"
#include "studio/document/transitions.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

// No transition clears the rule of the pair; a rule set again moves to the end.
[[nodiscard]] StageResult<void> set_transition_rule(Stage& stage, std::optional<std::string_view> from,
                                                    std::optional<std::string_view> to,
                                                    std::optional<std::string_view> transition);
// Replaces the scene's Any-to-scene rules; none clears it.
[[nodiscard]] StageResult<void> set_scene_transition(Stage& stage, std::string_view scene,
                                                     const std::optional<TransitionInfo>& transition);
// What the scene lists show for a scene entered.
[[nodiscard]] StageResult<std::optional<TransitionInfo>> scene_transition_view(Stage& stage, std::string_view scene);
// The named transitions and the matrix as a document has them, read once for a
// list that shows every scene's choice.
struct SceneTransitionTables {
  std::vector<NamedTransition> list;
  std::vector<TransitionMatrixRule> rules;
};
[[nodiscard]] SceneTransitionTables scene_transition_tables(const json::Value& document);
// The same as the view for a scene known to be of the main canvas.
[[nodiscard]] std::optional<TransitionInfo> scene_transition_in(const json::Value& document,
                                                                const SceneTransitionTables& tables,
                                                                std::string_view scene);
// The transition of the scene's last Any-to-scene rule that names one the list has.
[[nodiscard]] std::optional<std::string> any_to_scene_rule(Stage& stage, std::string_view scene);
[[nodiscard]] std::optional<std::string> any_to_scene_rule_in(const SceneTransitionTables& tables,
                                                              std::string_view scene);

}  // namespace corvalith::studio
