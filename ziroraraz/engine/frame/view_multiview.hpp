// A view drawn as a multiview: big views and scene tiles laid out by the Studio in
// a layout space of its own, each tile the scene it shows (the program when it
// names none) stretched into its rectangle inside a coloured border, with its
// caption along the bottom and its guides over it. The layout space fills the view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/gpu/draw_item.hpp"
#include "ziroraraz/picture/picture_file.hpp"

namespace corvalith::ziroraraz {

using TileBox = std::array<float, 4>;            // x, y, width, height in the layout space
using TileColour = std::array<std::uint8_t, 4>;  // red, green, blue, alpha

struct MultiviewTile {
  std::vector<TileBox> guides;       // none on scene tiles
  std::optional<std::string> scene;  // none: the program
  std::optional<std::string> label;
  TileBox rect{};
  TileColour border{};
  std::optional<TileColour> on_air;  // the border while its scene is on air
  friend bool operator==(const MultiviewTile&, const MultiviewTile&) = default;
};

struct MultiviewPicture {
  std::uint32_t layout_width = 1;
  std::uint32_t layout_height = 1;
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  std::vector<MultiviewTile> tiles;  // drawn in order
  friend bool operator==(const MultiviewPicture&, const MultiviewPicture&) = default;
};

// What a view keeps: the picture and each tile's caption drawn once.
struct ViewMultiview {
  MultiviewPicture picture;
  // One a tile, its bytes shared with every frame that draws it.
  std::vector<std::optional<Pixels>> captions;
};

struct EngineState;

// Border thickness in the layout space: 0.4 % of its height, at least 3.
[[nodiscard]] float multiview_border(const MultiviewPicture& picture);

// The draw list of the whole layout space at `now_ns` (engine clock).
[[nodiscard]] std::vector<DrawItem> multiview_draw_list(const EngineState& state, const ViewMultiview& multiview,
                                                        std::uint64_t now_ns);

}  // namespace corvalith::ziroraraz
