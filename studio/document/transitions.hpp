// The collection's named transitions as one clean list ("transitions",
// "current_transition" and "transition_duration", and the older per-kind settings
// under "/corvalith/transition_settings"), the rules of the transition matrix, and
// the transition chosen for one switch of the program scene.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

inline constexpr std::uint32_t kLongestTransitionMs = 20000;

struct NamedTransition {
  std::string name;
  std::string kind;
  json::Value settings;  // an object
  std::uint32_t duration_ms = 0;
  bool current = false;
  bool operator==(const NamedTransition&) const = default;
};

[[nodiscard]] bool is_transition_kind(std::string_view kind);
// A kind for a transition name or kind id: "Cut" → "cut_transition", "luma wipe" →
// "wipe_transition", a kind itself, else "fade_transition".
[[nodiscard]] std::string transition_kind_for(std::string_view name_or_kind);
// Never empty; exactly one entry is the current one.
[[nodiscard]] std::vector<NamedTransition> transitions_list(const json::Value& document);
// The rules as read; blank scenes count as Any, rules without a transition or with
// neither scene are skipped.
[[nodiscard]] std::vector<TransitionMatrixRule> transition_rules(const json::Value& document);
// The rules whose transition and scenes still exist.
[[nodiscard]] std::vector<TransitionMatrixRule> valid_transition_rules(const json::Value& document);
// The entry of that exact name, a cut lasting 0.
[[nodiscard]] std::optional<NamedTransition> named_transition_by_name(const std::vector<NamedTransition>& list,
                                                                      std::string_view name);
// A transition's settings: its entry's, else the older per-kind table's member of that
// name, else null.
[[nodiscard]] json::Value transition_settings(const json::Value& document, std::string_view name);
// The transition for a switch from one scene to another: a rule from–to, a rule
// Any–to, the per-scene choice of the scene entered, a rule from–Any, else the
// current transition. A per-scene choice has an empty name.
[[nodiscard]] NamedTransition transition_for_switch(const json::Value& document, std::string_view from,
                                                    std::string_view to);

}  // namespace corvalith::studio
