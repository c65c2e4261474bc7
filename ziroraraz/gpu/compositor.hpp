// The media engine's one object on the graphics card. `create_compositor` opens the
// device (a card when there is one, the CPU's lavapipe otherwise) and builds every
// shader and pipeline once; the frame loop, the previews and the outputs then share
// it and compose canvases, read them back as NV12 and upload source pictures.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/gpu/draw_item.hpp"
#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/gpu/transition.hpp"

namespace corvalith::ziroraraz {

class Compositor;

struct CompositorOptions {
  // Every scratch take makes a new target, and filtered pictures are not cached.
  bool scratch_pool_off = false;
  // Subtract, Lighten and Darken add alpha instead of following the colour's operation.
  bool separate_alpha = false;
  // The validation layer, when installed; on by default in debug builds.
  std::optional<bool> validation;
};

[[nodiscard]] std::expected<std::shared_ptr<Compositor>, EngineError> create_compositor(
    const CompositorOptions& options = {});

// What the compositor tells the engine's status: the card, uncaught graphics errors
// and the latest problem sentence for the user.
struct CompositorStatus {
  std::string card;
  bool on_cpu = false;
  bool device_lost = false;
  std::uint64_t graphics_error_count = 0;
  std::optional<std::string> graphics_problem_text;
  std::uint32_t max_texture_side = 0;
};
[[nodiscard]] CompositorStatus compositor_status(const Compositor& compositor);

// A composed frame in memory: the Y plane (width x height bytes), then the UV plane
// (height / 2 rows of width / 2 U, V pairs).
struct Nv12Frame {
  std::vector<std::uint8_t> y;
  std::vector<std::uint8_t> uv;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A composed frame whose read-back is under way. Dropping it unfinished drops its
// canvas instead of pooling it.
struct PendingReadbackState;
struct PendingReadback {
  std::shared_ptr<PendingReadbackState> state;
};

struct CanvasRequest {
  std::vector<DrawItem> items;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A composed canvas on the card. Holding it keeps the canvas from being drawn over
// by a later frame; the previews show it as it is.
struct CanvasPicture;
using SharedCanvasPicture = std::shared_ptr<const CanvasPicture>;
[[nodiscard]] SharedCanvasPicture canvas_picture(const PendingReadback& pending);

// The frame loop's composition: draws the items and leaves the NV12 read-back running.
[[nodiscard]] std::expected<PendingReadback, EngineError> compose_canvas_frame(
    Compositor& compositor, const CanvasRequest& request);
// The same while a transition runs.
[[nodiscard]] std::expected<PendingReadback, EngineError> compose_transition_frame(
    Compositor& compositor, const TransitionFrame& frame);
// True once both planes of the frame are on the processor's side.
[[nodiscard]] bool readback_finished(const PendingReadback& pending);
// Blocks until the frame is in memory.
// A delivered frame's buffers back for the next read-back, so that frames reuse memory
// already in place instead of taking new pages each time.
void recycle_nv12_frame(Compositor& compositor, Nv12Frame frame);
[[nodiscard]] std::expected<Nv12Frame, EngineError> map_and_wait_readback(
    Compositor& compositor, PendingReadback pending);
// Composition and read-back at once.
[[nodiscard]] std::expected<Nv12Frame, EngineError> render_canvas_now(
    Compositor& compositor, const CanvasRequest& request);

// A scene drawn at any size (odd sides too) and read back as RGBA.
[[nodiscard]] std::expected<RgbaImage, EngineError> run_and_read_back(
    Compositor& compositor, const std::vector<DrawItem>& items, std::uint32_t width,
    std::uint32_t height);
// One transition frame drawn and read back as RGBA.
[[nodiscard]] std::expected<RgbaImage, EngineError> render_transition_frame(
    Compositor& compositor, const TransitionFrame& frame);
// A transparent picture of the size.
[[nodiscard]] std::expected<RgbaImage, EngineError> blank_picture(std::uint32_t width,
                                                                  std::uint32_t height);

// Puts a source's picture on the card; the error is dropped (see the typed uploads).
[[nodiscard]] bool upload_source_picture(Compositor& compositor, std::uint64_t source,
                                         const SourcePicture& picture);
[[nodiscard]] std::expected<void, EngineError> upload_picture(Compositor& compositor,
                                                              std::uint64_t source,
                                                              const RgbaPicture& picture);
[[nodiscard]] std::expected<void, EngineError> upload_screen_picture(
    Compositor& compositor, std::uint64_t source, const ScreenPicture& picture);
[[nodiscard]] std::expected<void, EngineError> upload_nv12(Compositor& compositor,
                                                           std::uint64_t source,
                                                           const Nv12Picture& picture);
// Drops the source's texture only.
void remove_source_texture(Compositor& compositor, std::uint64_t source);
// Drops everything the compositor keeps for a source that went away.
void forget_source_picture(Compositor& compositor, std::uint64_t source);
// Replaces a pinned texture by a private copy.
void unpin_source_texture(Compositor& compositor, std::uint64_t source);

// RGBA (all opaque, even sides) to NV12 on the processor, BT.709 limited range in
// integers; nothing when the picture doesn't qualify.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> rgba_to_nv12(
    std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

}  // namespace corvalith::ziroraraz
