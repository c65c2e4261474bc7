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
// The kind of an OBS transition's display name: "cut", "fade", "swipe", "slide",
// "stinger", "luma wipe" and "fade to color" in any ASCII case; nothing is trimmed.
[[nodiscard]] std::optional<std::string_view> transition_kind_for_name(std::string_view name);
// A kind for a transition name or kind id: "Cut" → "cut_transition", "luma wipe" →
// "wipe_transition", a kind itself, else "fade_transition".
[[nodiscard]] std::string transition_kind_for(std::string_view name_or_kind);
// Never empty; exactly one entry is the current one.
[[nodiscard]] std::vector<NamedTransition> transitions_list(const json::Value& document);
// The list written back: "transitions" as {"duration", "id", "name", "settings"} in
// list order, "current_transition" and "transition_duration" (cut to 20000); the
// older per-kind settings stay.
void store_transitions(json::Value& document, const std::vector<NamedTransition>& list, std::string_view current,
                       std::uint32_t duration_ms);
// "/corvalith/named_transitions_v2" set to true ("corvalith" made an object first).
void mark_named_transitions_v2(json::Value& document);
// The first of the base followed by a space and 2, 3, … 10000 that no entry carries,
// the base cut so the whole stays within 100 characters; none past 10000.
[[nodiscard]] std::optional<std::string> unique_transition_name(std::string_view base,
                                                                const std::vector<NamedTransition>& list);
// The rules of a matrix array as read, objects or [from, to, transition] arrays;
// blank scenes count as Any, rules without a transition or with neither scene, and
// elements of another shape, are skipped.
[[nodiscard]] std::vector<TransitionMatrixRule> transition_rules_from_json(const json::Value& matrix);
// The same for the document's "/corvalith/transition_matrix".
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
