/*
 * Makes the moving NV12 frames that encoders are measured with, either by rendering a layered
 * scene on a compositor or by computing luma and chroma directly on the processor. Both paths
 * derive all motion from the frame number and use no randomness, so the processor's frames are
 * identical from run to run. Both check the cancel flag before each frame and return nothing once
 * it is set. The compositor path uploads its still pictures once, then replaces one moving picture
 * per frame.
 */
#include "studio/outputs/bench_workload.hpp"

#include <algorithm>
#include <memory>

#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/draw_item.hpp"
#include "ziroraraz/gpu/source_picture.hpp"

namespace corvalith::studio {
namespace {

// Picture ids of the scene; far from the ids a Studio's sources take.
constexpr std::uint64_t kBackdrop = 1, kPattern = 2, kMoving = 3, kSquare = 4;
constexpr std::uint8_t kBarAlpha = 0xAF;
constexpr std::uint32_t kMinSide = 64;

// Clearing the lowest bit rounds down to even: two thirds of 1280 is 853, which becomes 852. The
// floor must be even itself, or the result could fall below it.
std::uint32_t even_at_least(std::uint32_t v, std::uint32_t floor) { return std::max(v, floor) & ~1U; }

// The compositor takes RGBA; the pattern is BGRA.
ziroraraz::RgbaPicture rgba_of(std::vector<std::uint8_t> bgra, std::uint32_t w, std::uint32_t h) {
  // Swaps the first and third byte of each pixel in place; the buffer was handed over, so no
  // second copy is made.
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return {std::make_shared<const std::vector<std::uint8_t>>(std::move(bgra)), w, h};
}

ziroraraz::DrawItem layer(ziroraraz::ItemContent content, float x, float y, float scale, float rotation = 0) {
  ziroraraz::DrawItem item;
  item.content = std::move(content);
  item.placement.x = x;
  item.placement.y = y;
  item.placement.scale_x = scale;
  item.placement.scale_y = scale;
  item.placement.rotation = rotation;
  return item;
}

}  // namespace

std::expected<std::optional<BenchWorkload>, ziroraraz::EngineError> compositor_workload(
    ziroraraz::Compositor& compositor, std::uint32_t width, std::uint32_t height, const std::atomic<bool>& cancel) {
  const std::uint32_t w = width, h = height;
  std::vector<std::uint8_t> plain(static_cast<std::size_t>(w) * h * 4);
  // Written as BGRA like the pattern, because rgba_of swaps these bytes too.
  for (std::size_t i = 0; i < plain.size(); i += 4) {
    plain[i] = 0x12;
    plain[i + 1] = 0x16;
    plain[i + 2] = 0x22;
    plain[i + 3] = 0xFF;
  }
  if (auto up = ziroraraz::upload_picture(compositor, kBackdrop, rgba_of(std::move(plain), w, h)); !up) {
    return std::unexpected(up.error());
  }
  if (auto up = ziroraraz::upload_picture(compositor, kPattern, rgba_of(bench_pattern_frame(w, h, 1), w, h)); !up) {
    return std::unexpected(up.error());
  }
  // A third of the shorter side, 360 at 1920×1080, but never under 64.
  const std::uint32_t side = std::max(std::min(w, h) / 3, kMinSide);
  if (auto up = ziroraraz::upload_picture(compositor, kSquare, rgba_of(bench_pattern_frame(side, side, 3), side, side));
      !up) {
    return std::unexpected(up.error());
  }
  const std::uint32_t mw = even_at_least(2 * w / 3, kMinSide), mh = even_at_least(2 * h / 3, kMinSide);
  std::vector<ziroraraz::RgbaPicture> moving;
  // Four versions of the pattern are prepared ahead, so that the loop only uploads and doesn't
  // compute pixels.
  for (std::uint32_t k = 2; k <= 5; ++k) moving.push_back(rgba_of(bench_pattern_frame(mw, mh, k), mw, mh));
  // At 1920×1080 the bar is 1152×27. Under 250 lines a fortieth would be very thin, so a fixed 24
  // is used.
  const std::uint32_t bw = std::max(3 * w / 5, kMinSide), bh = h >= 250 ? h / 40 : 24;
  auto bar_bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(bw) * bh * 4, 0);
  // Only alpha is set; the colour bytes stay zero, which makes a translucent black bar that has to
  // be blended.
  for (std::size_t i = 3; i < bar_bytes->size(); i += 4) (*bar_bytes)[i] = kBarAlpha;
  const ziroraraz::Pixels bar{bar_bytes, bw, bh, false};

  BenchWorkload out{w, h, {}};
  for (std::uint32_t f = 0; f < kBenchWorkloadFrames; ++f) {
    if (cancel.load()) return std::nullopt;
    // The upload reuses one id, so it must come before the render that draws that id; the picture
    // repeats every four frames.
    if (auto up = ziroraraz::upload_picture(compositor, kMoving, moving[f % 4]); !up) return std::unexpected(up.error());
    ziroraraz::CanvasRequest scene{{}, w, h};
    scene.items.push_back(layer(ziroraraz::Texture{kBackdrop, w, h, false}, 0, 0, 1));
    scene.items.push_back(layer(ziroraraz::Texture{kPattern, w, h, false}, 0, 0, 1));
    auto shadowed = layer(ziroraraz::Texture{kMoving, mw, mh, false}, 0.62F * w, 0.56F * h, 0.45F);
    shadowed.effects.push_back(ziroraraz::effects::Shadow{});
    scene.items.push_back(std::move(shadowed));
    // Moves 18 pixels a frame, from x 48 to 462 at frame 23, and is turned so that its edges
    // aren't aligned with the pixel grid.
    scene.items.push_back(layer(ziroraraz::Texture{kSquare, side, side, false}, 48.0F + 18.0F * f, 48, 0.5F, 6));
    scene.items.push_back(layer(bar, 40.0F + 9.0F * f, 0.82F * h, 1));
    auto drawn = ziroraraz::render_canvas_now(compositor, scene);
    if (!drawn) return std::unexpected(drawn.error());
    // BenchFrame promises a stride equal to the width, so a padded or resized read-back is refused
    // here and not passed on as skewed pictures.
    if (drawn->y.size() != static_cast<std::size_t>(w) * h || drawn->uv.size() != static_cast<std::size_t>(w) * h / 2) {
      return std::unexpected(ziroraraz::EngineError{ziroraraz::engine_errors::Message{"the read-back has another size"}});
    }
    out.frames.push_back({std::move(drawn->y), std::move(drawn->uv)});
  }
  for (auto id : {kBackdrop, kPattern, kMoving, kSquare}) ziroraraz::remove_source_texture(compositor, id);
  return out;
}

std::vector<std::uint8_t> bench_pattern_frame(std::uint32_t width, std::uint32_t height, std::uint32_t index) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
  const std::uint32_t wd = std::max<std::uint32_t>(width, 1);
  const std::uint32_t hd = std::max<std::uint32_t>(height, 1);
  const std::uint32_t k = index;
  for (std::uint32_t r = 0; r < height; ++r) {
    for (std::uint32_t x = 0; x < width; ++x) {
      auto* p = &px[(static_cast<std::size_t>(r) * width + x) * 4];
      // 4335 is 17 × 255, so each index shifts this ramp by 17 pixels; past 255 the value wraps
      // around.
      p[0] = static_cast<std::uint8_t>((4335U * k + 255U * x) / wd);
      // Each index shifts the vertical ramp by 11 rows, again wrapping.
      p[1] = static_cast<std::uint8_t>((r + 11U * k) * 255U / hd);
      p[2] = static_cast<std::uint8_t>(29U * k + (r ^ x));
      p[3] = 255;
    }
  }
  return px;
}

std::optional<BenchWorkload> cpu_workload(std::uint32_t width, std::uint32_t height, const std::atomic<bool>& cancel) {
  BenchWorkload w{width, height, {}};
  w.frames.reserve(kBenchWorkloadFrames);
  const std::uint32_t pairs = (width + 1) / 2;
  for (std::uint32_t f = 0; f < kBenchWorkloadFrames; ++f) {
    if (cancel.load()) return std::nullopt;
    BenchFrame frame;
    frame.y.assign(static_cast<std::size_t>(width) * height, 16);
    frame.uv.assign(static_cast<std::size_t>(width) * height / 2, 128);
    // At width 1920 the bar is 240 wide and moves 80 a frame. At frame 23 it starts at 1840 and is
    // cut off at the right edge.
    const std::uint32_t bar_start = (width / 24 * f) % width;
    const std::uint32_t bar_end = std::min(width, bar_start + width / 8);
    for (std::uint32_t r = 0; r < height; ++r) {
      auto* row = &frame.y[static_cast<std::size_t>(r) * width];
      for (std::uint32_t x = 0; x < width; ++x) {
        // The stripes give 24 to 87; the bar adds 120 and the checks 44, so the sum can reach 251
        // and is clipped to 235, the top of video-range luma.
        std::uint32_t v = ((r + 13 * f) / 2 % 64) + 24;
        if (x >= bar_start && x < bar_end) v += 120;
        // Testing bit 4 of the XOR gives a checkerboard of 16-pixel squares that slides 7 pixels
        // left each frame.
        if ((((x + 7 * f) ^ (r % 256)) & 0x10U) != 0) v += 44;
        row[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 235));
      }
    }
    for (std::uint32_t r = 0; r < height / 2; ++r) {
      auto* row = &frame.uv[static_cast<std::size_t>(r) * width];
      for (std::uint32_t i = 0; i < pairs && 2 * i + 1 < width + 1; ++i) {
        const std::size_t at = 2 * static_cast<std::size_t>(i);
        if (at < width) row[at] = static_cast<std::uint8_t>(80 + (11 * f + 2 * i) % 96);
        // Both chroma values stay within 80 to 175. The separate check matters for an odd width,
        // where the last pair has no room for V in its row.
        if (at + 1 < width) row[at + 1] = static_cast<std::uint8_t>(80 + (r + 9 * f) % 96);
      }
    }
    w.frames.push_back(std::move(frame));
  }
  return w;
}

// The workload must hold at least one frame and outlive the returned reference. With 24 frames, i
// = 25 gives frame 1.
const BenchFrame& workload_frame(const BenchWorkload& workload, std::uint64_t i) {
  return workload.frames[i % workload.frames.size()];
}

}  // namespace corvalith::studio
