// The six edits of the collection's named transitions: add, update, rename,
// duplicate, remove and make one the default. Each reads the clean list, checks its
// inputs before anything is written, writes the whole list back with its default,
// and keeps the transition matrix's rules in step when a name changes or goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/document/transitions.hpp"

namespace corvalith::studio {

[[nodiscard]] StageResult<NamedTransition> add_named_transition(Stage& stage, std::string_view name,
                                                                std::string_view kind, std::uint32_t ms,
                                                                const json::Value& settings, bool make_default);
struct TransitionUpdate {
  std::optional<std::string> kind;
  std::optional<std::uint32_t> ms;
  std::optional<json::Value> settings;  // merged into the old ones unless the kind changes
  bool make_default = false;            // false never takes the default away
};
[[nodiscard]] StageResult<NamedTransition> edit_transitions(Stage& stage, std::string_view name,
                                                            const TransitionUpdate& update);
[[nodiscard]] StageResult<NamedTransition> rename_named_transition(Stage& stage, std::string_view name,
                                                                   std::string_view new_name);
// Without a name the copy is "<name> 2", "<name> 3", …
[[nodiscard]] StageResult<NamedTransition> duplicate_named_transition(Stage& stage, std::string_view name,
                                                                      std::optional<std::string_view> new_name);
[[nodiscard]] StageResult<void> remove_named_transition(Stage& stage, std::string_view name);
[[nodiscard]] StageResult<void> set_default_transition(Stage& stage, std::string_view name);

}  // namespace corvalith::studio
