// Screen and window capture through the X server: a display's rectangle read with
// XShm, a window's own contents (even when covered) through XComposite. Each
// capture runs on its own thread with its own connection and reads a new BGRA picture,
// fitted into the canvas, only when the X server reports a change; the frame keeps
// the last one meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/engine_params.hpp"
#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] EngineResult<std::shared_ptr<PictureFeed>> open_screen_feed(const spec::ScreenCapture& spec,
                                                                          const EngineParams& params);
[[nodiscard]] EngineResult<std::shared_ptr<PictureFeed>> open_window_feed(const spec::WindowCapture& spec,
                                                                          const EngineParams& params);

// What a screen or window capture did so far, for its stats.
struct CaptureStats {
  bool change_driven = false;  // false: the X server sends no damage reports, it reads every frame
  std::uint64_t changes = 0;   // changes the X server reported
  std::uint64_t pictures = 0;  // pictures read
};
// The stats of a feed `open_screen_feed` or `open_window_feed` made; none for others.
[[nodiscard]] std::optional<CaptureStats> x11_capture_stats(const PictureFeed& feed);

// Rows of 32-bit pixels (BGRX) at a pitch, scaled by nearest neighbour into packed
// BGRA of the given size with opaque alpha.
void scale_bgrx_picture(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height,
                        std::uint32_t pitch, std::uint32_t out_width, std::uint32_t out_height,
                        std::vector<std::uint8_t>& out);

}  // namespace corvalith::ziroraraz
