// What a multiview projector draws: the Studio Mode preview and the program as
// big views and every scene as a small tile, each with its caption, its border
// colour and, on the big views, the safe-area guides. The state it is built from
// is the projector's; the engine draws the tiles into the projector's view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/services/multiview_layout.hpp"
#include "ziroraraz/engine/frame/view_multiview.hpp"

namespace corvalith::studio {

using ziroraraz::MultiviewPicture;
using ziroraraz::MultiviewTile;
using ziroraraz::TileBox;
using ziroraraz::TileColour;
inline constexpr TileColour kTileGreen{40, 180, 80, 255};
inline constexpr TileColour kTileRed{214, 40, 40, 255};
inline constexpr TileColour kTileGrey{70, 70, 70, 255};

struct MultiviewState {
  std::vector<std::string> scenes;     // in the Studio's display order
  std::optional<std::string> preview;  // none while Studio Mode is off
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  std::uint32_t window_width = 0;  // the projector window's client size
  std::uint32_t window_height = 0;
  bool labels = true;
  bool safe_areas = false;
  std::uint8_t layout = 0;  // see `multiview_layout_kind`
  friend bool operator==(const MultiviewState&, const MultiviewState&) = default;
};

// The setting "multiview_layout": "bottom" 1, "left" 2, "right" 3, "scenes_only"
// 4, anything else 0 (the big views on top).
[[nodiscard]] std::uint8_t multiview_layout_kind(std::string_view setting);

// A window up to 1920 wide at its own size; a wider one scaled down to 1920 wide.
// A side of 0 counts as 1.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> multiview_layout_space(std::uint32_t window_width,
                                                                             std::uint32_t window_height);

// The 7 % and 10 % insets, then the centred 4:3 area.
[[nodiscard]] std::vector<TileBox> safe_area_guides(TileBox view);

[[nodiscard]] MultiviewPicture multiview_picture(const MultiviewState& state);

// The engine's drawing of one projector's multiview: it replaces what it drew before.
using MultiviewDraw = std::function<void(MultiviewPicture)>;

// Lays the multiview out for the state and hands it to `draw`.
void build_multiview_overlay(const MultiviewState& state, const MultiviewDraw& draw);

}  // namespace corvalith::studio
