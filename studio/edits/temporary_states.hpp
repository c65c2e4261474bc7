// States the engine shows for a moment without the saved collection changing: a
// source's filter switched on or off, an item shown or hidden. They sit beside the
// document on the Stage and are written onto the engine's copy at every refresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

enum class FilterStateMode : std::uint8_t { Off = 0, On = 1, Clear = 2 };
// Only a filter of the source's own "filters" can be overridden.
[[nodiscard]] StageResult<void> set_filter_state_override(Stage& stage, std::string_view source,
                                                          std::string_view filter, FilterStateMode mode);
// With a value the item shows so in the engine; without one it follows the document again.
[[nodiscard]] StageResult<void> set_item_visibility_override(Stage& stage, std::string_view scene, std::int64_t id,
                                                             std::optional<bool> visible);
// A remembered box written back onto the item when it still exists; silent otherwise.
void refresh_scene_item(Stage& stage, std::string_view scene, std::int64_t id, const ItemBox& box);

}  // namespace corvalith::studio
