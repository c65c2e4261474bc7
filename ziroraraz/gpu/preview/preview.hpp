// The Studio's views of a canvas: a window surface per view, kept configured
// through resizes and graphics failures, and each frame's picture (a canvas the
// frame loop composed, or a scene or transition composed here) drawn into it with
// the view's overlay: outlines, handles, distance guides, what lies past the
// canvas, and a dimming layer.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/preview/preview_outline.hpp"

namespace corvalith::ziroraraz {

// Shared between the view's window and its preview thread.
struct PreviewViewCell {
  // The newest size not applied yet: width in the high 32 bits, height in the low
  // ones (each at least 1); 0 when nothing is pending.
  std::atomic<std::uint64_t> pending_size{0};
  std::atomic<bool> hidden{false};
};
// What the window side calls when its view changes size.
void request_preview_size(PreviewViewCell& cell, std::uint32_t width, std::uint32_t height);

// An X11 window on its display.
struct PreviewWindow {
  void* display = nullptr;
  unsigned long window = 0;
};

struct PreviewOutside {
  std::array<float, 4> tint{0, 0, 0, 0};
  std::array<float, 4> stripe{0, 0, 0, 0};
  float spacing = 8;  // view pixels across the bands
};

struct PreviewOverlay {
  std::vector<PreviewOutline> outlines;
  std::optional<float> guides;  // the guide lines' thickness, for the first selected outline
  std::optional<PreviewOutside> outside;
  std::array<float, 4> background{0, 0, 0, 1};  // straight alpha
  std::optional<std::array<float, 4>> canvas_rect;  // x, y, w, h in view pixels
  bool rect_follows_resize = false;
  std::uint32_t rect_view_width = 0, rect_view_height = 0;
  float margin = 0;
  float dim = 0;  // the dimming layer's opacity; 0 or less: none
};

struct PreviewScene {
  std::vector<DrawItem> items;
  std::uint32_t width = 0, height = 0;
};
// A canvas the frame loop composed (see `canvas_picture`), shown unchanged.
using PreviewSource = std::variant<PreviewScene, TransitionFrame, SharedCanvasPicture>;

// Where the canvas sits in a view: x, y, w, h in whole view pixels.
[[nodiscard]] std::array<float, 4> compute_preview_canvas_rect(float view_width, float view_height,
                                                               std::uint32_t canvas_width,
                                                               std::uint32_t canvas_height,
                                                               const PreviewOverlay& overlay);

class PreviewSurface;
// Releases a surface: its swapchain and its window surface.
struct PreviewSurfaceDeleter {
  void operator()(PreviewSurface* s) const;
};
using PreviewSurfacePtr = std::unique_ptr<PreviewSurface, PreviewSurfaceDeleter>;

[[nodiscard]] std::expected<PreviewSurfacePtr, EngineError> create_preview_surface(
    Compositor& compositor, PreviewWindow window, std::uint32_t width, std::uint32_t height);
[[nodiscard]] std::shared_ptr<PreviewViewCell> preview_view_cell(const PreviewSurface& surface);
// True when the surface was configured to a new size.
[[nodiscard]] bool apply_preview_resize(Compositor& compositor, PreviewSurface& surface,
                                        std::chrono::steady_clock::time_point now);
// True when a frame reached the view; false when nothing was drawn this time.
[[nodiscard]] std::expected<bool, EngineError> render_preview_frame(Compositor& compositor,
                                                                    PreviewSurface& surface,
                                                                    const PreviewSource& source,
                                                                    const PreviewOverlay& overlay);

}  // namespace corvalith::ziroraraz
