// A scene item's own show and hide transitions, stored as OBS keeps them on the
// item: {"id", "duration"} when set, {} when cleared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

struct ItemTransition {
  std::string kind;
  std::uint32_t duration_ms = 0;
};

// `show` picks "show_transition", else "hide_transition"; none clears it. An item
// inside a group is set where the group holds it.
[[nodiscard]] StageResult<void> set_item_transition(Stage& stage, std::string_view scene, std::int64_t id, bool show,
                                                    const std::optional<ItemTransition>& transition);

}  // namespace corvalith::studio
