/*
 * Turns a projector's state into the list of tiles to draw. multiview_picture first fixes the
 * layout space, has lay_out_multiview place the rectangles in it, then adds the big views and
 * after them the scenes, so the order of the tiles is part of the result. Nothing is kept between
 * calls: build_multiview_overlay makes a whole new picture each time and passes it on.
 */
#include "studio/services/multiview_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace corvalith::studio {

namespace {
constexpr float kLayoutWidth = 1920.0F;
TileBox box(const TileRect& r) { return {r.x, r.y, r.w, r.h}; }
}  // namespace

// The match is exact and case-sensitive, so "Bottom" gives 0 like any unknown word.
std::uint8_t multiview_layout_kind(std::string_view setting) {
  if (setting == "bottom") return 1;
  if (setting == "left") return 2;
  if (setting == "right") return 3;
  if (setting == "scenes_only") return 4;
  return 0;
}

std::pair<std::uint32_t, std::uint32_t> multiview_layout_space(std::uint32_t window_width,
                                                               std::uint32_t window_height) {
  const double w = std::max(window_width, 1U);
  const double h = std::max(window_height, 1U);
  // Capped at 1, so a small window is never scaled up. One scale serves both sides and keeps the
  // shape: 3840 x 2160 is halved to 1920 x 1080.
  const double s = std::min(kLayoutWidth / w, 1.0);
  // std::round takes halves away from zero.
  const auto side = [](double v) { return static_cast<std::uint32_t>(std::max(std::round(v), 1.0)); };
  // A very flat window could round to nothing: 5000 x 1 scales to a height of 0.384, which the
  // lower bound in side lifts to 1.
  return {side(w * s), side(h * s)};
}

std::vector<TileBox> safe_area_guides(TileBox view) {
  const auto [x, y, w, h] = view;
  // The width a 4:3 area has at the view's full height: 480 for 640 x 360, centred at x = 80. In a
  // view narrower than that, the width is cut to the view's and the offset stays 0.
  const float a = h * 4.0F / 3.0F;
  const float four_three = std::isnan(w) ? a : std::min(a, w);
  return {
      {x + w * 0.07F * 0.5F, y + h * 0.07F * 0.5F, w * 0.93F, h * 0.93F},
      {x + w * 0.05F, y + h * 0.05F, w * 0.9F, h * 0.9F},
      {x + std::max(w - a, 0.0F) / 2.0F, y, four_three, h},
  };
}

MultiviewPicture multiview_picture(const MultiviewState& state) {
  MultiviewPicture out;
  std::tie(out.layout_width, out.layout_height) = multiview_layout_space(state.window_width, state.window_height);
  out.canvas_width = state.canvas_width;
  out.canvas_height = state.canvas_height;
  // Sides of 0 count as 1 here, so the aspect is never a division by zero; the picture still
  // reports the canvas size as given.
  const float aspect =
      static_cast<float>(std::max(state.canvas_width, 1U)) / static_cast<float>(std::max(state.canvas_height, 1U));
  const bool studio_mode = state.preview.has_value();
  const bool two_big = state.layout != 4 && studio_mode;
  const auto layout =
      lay_out_multiview(state.layout, two_big, state.scenes.size(), static_cast<float>(out.layout_width),
                        static_cast<float>(out.layout_height), aspect);

  const auto label = [&](std::string_view text) {
    return state.labels ? std::optional<std::string>(text) : std::nullopt;
  };
  const auto big_view = [&](TileRect rect, std::optional<std::string> scene, std::string_view caption,
                            TileColour border) {
    MultiviewTile tile{.guides = {},
                       .scene = std::move(scene),
                       .label = label(caption),
                       .rect = box(rect),
                       .border = border,
                       .on_air = std::nullopt};
    if (state.safe_areas) tile.guides = safe_area_guides(tile.rect);
    out.tiles.push_back(std::move(tile));
  };
  // The preview takes the first big rectangle only in Studio Mode; otherwise the program gets it.
  // The size checks also cover layout kinds above 4, for which there are no big rectangles.
  std::size_t next = 0;
  if (studio_mode && state.layout != 4) {
    if (next < layout.big.size()) big_view(layout.big[next++], state.preview, "Preview", kTileGreen);
  }
  // A tile without a scene stands for the program.
  if (next < layout.big.size()) big_view(layout.big[next], std::nullopt, "Program", kTileRed);

  // A space too flat for a grid gives no tiles though there are scenes, so the smaller count
  // bounds the loop.
  const auto count = std::min(layout.tiles.size(), state.scenes.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& name = state.scenes[i];
    // studio_mode is tested first because preview may be dereferenced only when it holds a name.
    const bool previewed = studio_mode && name == *state.preview;
    out.tiles.push_back(MultiviewTile{.guides = {},
                                      .scene = name,
                                      .label = label(name),
                                      .rect = box(layout.tiles[i]),
                                      .border = previewed ? kTileGreen : kTileGrey,
                                      .on_air = kTileRed});
  }
  return out;
}

void build_multiview_overlay(const MultiviewState& state, const MultiviewDraw& draw) {
  // Calling an empty std::function would throw; without a drawer the layout work is skipped as
  // well.
  if (draw) draw(multiview_picture(state));
}

}  // namespace corvalith::studio
