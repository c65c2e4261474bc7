/*
 * Turns a multiview layout into a flat draw list. set_multiview draws the captions once and stores
 * them with the layout in the view; multiview_draw_list then reads that stored pair and the
 * engine's state to stack each tile's border, black backing, scene, guides and caption. Later
 * items cover earlier ones, so the order of the pushes is the picture.
 */
#include "ziroraraz/engine/frame/view_multiview.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "ziroraraz/engine/frame/draw_items.hpp"
#include "ziroraraz/engine/frame/view_labels.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace corvalith::ziroraraz {

namespace {

constexpr TileColour kBlack{0, 0, 0, 255};
constexpr TileColour kGuide{255, 255, 255, 160};
// Used both as the gap below a caption and as the backing's extra width on each side.
constexpr float kCaptionMargin = 4.0F;

GraphTransform stretched(float x, float y, float w, float h) {
  GraphTransform t;
  t.x = x;
  t.y = y;
  t.bounds_type = BoundsType::Stretch;
  t.bounds_width = std::max(w, 0.0F);
  t.bounds_height = std::max(h, 0.0F);
  return t;
}

// A single pixel stretched over the rectangle, so a fill costs four bytes whatever its size.
DrawItem solid(TileColour colour, float x, float y, float w, float h) {
  DrawItem item;
  item.content = Pixels{std::make_shared<const std::vector<std::uint8_t>>(colour.begin(), colour.end()), 1, 1, false};
  item.placement = stretched(x, y, w, h);
  return item;
}

// Four bars along the inside of the box.
void outline(std::vector<DrawItem>& out, TileColour colour, const TileBox& b, float t) {
  const auto [x, y, w, h] = b;
  out.push_back(solid(colour, x, y, w, t));
  // The far bars are pulled in by the thickness: for a box at y 20 with height 50 and thickness 1,
  // this one starts at 69 and ends on the box's edge at 70.
  out.push_back(solid(colour, x, y + h - t, w, t));
  out.push_back(solid(colour, x, y, t, h));
  out.push_back(solid(colour, x + w - t, y, t, h));
}

}  // namespace

float multiview_border(const MultiviewPicture& picture) {
  // A layout 1080 high gives 4.32; one 720 high would give 2.88 and is raised to 3.
  return std::max(3.0F, static_cast<float>(picture.layout_height) * 0.004F);
}

std::vector<DrawItem> multiview_draw_list(const EngineState& state, const ViewMultiview& multiview,
                                          std::uint64_t now_ns) {
  const auto& p = multiview.picture;
  const auto cw = std::max(p.canvas_width, 1U);
  const auto ch = std::max(p.canvas_height, 1U);
  const float b = multiview_border(p);
  std::vector<DrawItem> out;
  for (std::size_t i = 0; i < p.tiles.size(); ++i) {
    const auto& tile = p.tiles[i];
    const auto [x, y, w, h] = tile.rect;
    if (w <= 0 || h <= 0) continue;
    const auto& shown = tile.scene ? tile.scene : state.on_air_scene;
    // A tile that names no scene keeps its plain border even though it shows the program: the
    // on-air colour needs a named scene, a colour and a match.
    const bool on_air = tile.scene && tile.on_air && state.on_air_scene == tile.scene;
    // The border is a larger rectangle behind the tile; the black one pushed next covers its
    // middle, and is what remains when there is no scene to show.
    out.push_back(solid(on_air ? *tile.on_air : tile.border, x - b, y - b, w + 2 * b, h + 2 * b));
    out.push_back(solid(kBlack, x, y, w, h));
    if (shown) {
      DrawItem scene;
      scene.content = NestedScene{build_scene_draw_list(state, *shown, now_ns, cw, ch, 0), cw, ch};
      scene.placement = stretched(x, y, w, h);
      scene.scale_filter = ScaleFilter::Bilinear;
      out.push_back(std::move(scene));
    }
    for (const auto& guide : tile.guides) outline(out, kGuide, guide, 1.0F);
    const auto* caption = i < multiview.captions.size() && multiview.captions[i] ? &*multiview.captions[i] : nullptr;
    if (caption != nullptr) {
      const auto& c = *caption;
      const float cw_box = std::min(static_cast<float>(c.width), w);
      const float ch_box = std::min(static_cast<float>(c.height), h);
      const float cx = x + (w - cw_box) / 2;
      // The gap shrinks when the caption nearly fills the tile. With a tile 270 high and a caption
      // 30 high the top is y + 236; with a caption cut to the full 270 the gap is 0 and the top is
      // y.
      const float cy = y + h - ch_box - std::min(kCaptionMargin, h - ch_box);
      out.push_back(solid(TileColour{0, 0, 0, 170}, cx - kCaptionMargin, cy, cw_box + 2 * kCaptionMargin, ch_box));
      DrawItem text;
      text.content = c;
      text.placement = stretched(cx, cy, cw_box, ch_box);
      out.push_back(std::move(text));
    }
  }
  return out;
}

void MediaEngine::set_multiview(ViewKey key, std::optional<MultiviewPicture> picture) {
  std::optional<ViewMultiview> prepared;
  if (picture) {
    prepared.emplace();
    prepared->captions.reserve(picture->tiles.size());
    // Drawn before the engine's lock is taken, as the view labels are.
    for (const auto& tile : picture->tiles) {
      std::optional<Pixels> caption;
      if (tile.label && !tile.label->empty() && shared_->text) {
        TextStyle style;
        style.size = view_label_font_size(tile.rect[3]);
        style.outline = true;
        style.outline_width = static_cast<float>(view_label_outline_width(tile.rect[3]));
        auto drawn = render_text_picture(*shared_->text, *tile.label, style);
        // A caption the text system couldn't draw is left out, never the whole picture.
        if (drawn.width > 0 && drawn.height > 0 && drawn.bytes.size() == std::size_t{drawn.width} * drawn.height * 4) {
          caption = Pixels{std::make_shared<const std::vector<std::uint8_t>>(std::move(drawn.bytes)), drawn.width,
                           drawn.height, drawn.premultiplied};
        }
      }
      // Pushed even when empty, because the draw list finds a tile's caption by the tile's own
      // index.
      prepared->captions.push_back(std::move(caption));
    }
    // Moved only after the loop, which reads the tiles from this picture. No picture at all leaves
    // prepared unset and takes the multiview off the view.
    prepared->picture = std::move(*picture);
  }
  std::lock_guard guard(shared_->lock);
  if (auto it = shared_->state.views.find(key); it != shared_->state.views.end()) {
    it->second.multiview = std::move(prepared);
  }
}

}  // namespace corvalith::ziroraraz
