// A composed canvas turned into NV12 on the card (BT.709, limited range, chroma
// sited left) by one compute pass that writes both planes straight into memory the
// processor reads: no plane textures, no copies.
#include <algorithm>
#include <cstring>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

namespace {
// Canvases waiting for reuse. map_and_wait_readback drops the oldest before it adds one, so its
// push leaves at most this many.
constexpr std::size_t kCanvasPoolKept = 34;
// Finished frames kept for their memory; recycle_nv12_frame lets go of those beyond this.
constexpr std::size_t kSpareFramesKept = 4;

// The compute pass writes whole 32-bit words: rows round up to 4 bytes.
std::uint32_t pitch_of(std::uint32_t width) { return (width + 3) & ~3U; }
}  // namespace

// Three rows of red, green and blue weights plus an offset, for Y, U and V, then the canvas sizes.
// White gives Y = 0.18259 + 0.61423 + 0.06201 + 0.06275 = 0.92157, which is 235/255, and black
// gives 16/255. The U and V weights add up to zero, so greys land on 128/255. The order of the 16
// floats is the uniform's layout.
std::array<std::uint8_t, 64> conv_uniform(std::uint32_t width, std::uint32_t height) {
  const float values[16] = {0.18258588F,  0.61423057F,  0.06200706F,  0.06274510F,
                            -0.10064372F, -0.33857197F, 0.43921569F,  0.50196081F,
                            0.43921572F,  -0.39894217F, -0.04027352F, 0.50196081F,
                            1.0F / static_cast<float>(width), 0.0F,
                            static_cast<float>(width / 2), static_cast<float>(height / 2)};
  std::array<std::uint8_t, 64> bytes{};
  std::memcpy(bytes.data(), values, sizeof values);
  return bytes;
}

// Hands out a canvas of exactly this size, from the pool if one is free, otherwise newly made. The
// caller owns it; it comes back to the pool only through a successful map_and_wait_readback.
std::unique_ptr<CanvasTarget> take_canvas_target(Compositor& c, std::uint32_t width,
                                                 std::uint32_t height) {
  c.device->poll();  // a finished frame's canvas is held until the card's work is collected
  {
    // The lock ends with this block, so making new buffers below doesn't hold up other threads.
    std::lock_guard lock(c.canvas_mutex);
    for (auto it = c.canvas_pool.begin(); it != c.canvas_pool.end(); ++it) {
      // A count of 1 means the pool is the canvas's only owner. Work on the card and pictures from
      // canvas_picture share it, and drawing into it then would change what they show.
      if ((*it)->width == width && (*it)->height == height && (*it)->canvas.use_count() == 1) {
        auto t = std::move(*it);
        c.canvas_pool.erase(it);
        return t;
      }
    }
  }
  auto& d = *c.device;
  auto t = std::make_unique<CanvasTarget>();
  t->width = width;
  t->height = height;
  t->pitch = pitch_of(width);
  t->canvas = std::make_shared<Target>(create_canvas_target(c, width, height));
  t->conv = d.create_buffer(64, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT, true);
  const auto conv = conv_uniform(width, height);
  d.write_buffer(t->conv, 0, conv);
  // A full Y plane followed by a UV plane of half the rows, both at the padded pitch. For
  // 1918×1080 the pitch is 1920, so Y takes 2073600 bytes and UV 1036800.
  t->planes = d.create_readback_buffer(std::uint64_t{t->pitch} * height * 3 / 2,
                                       VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
  return t;
}

// Adds the NV12 pass to the commands already in the encoder and submits them together, without
// waiting. The canvas travels in the returned state until map_and_wait_readback takes it.
PendingReadback start_nv12_readback(Compositor& c, Encoder&& enc,
                                    std::unique_ptr<CanvasTarget> canvas) {
  CanvasTarget& t = *canvas;
  enc.set_pipeline(c.nv12);
  const vk::Binding bindings[] = {{t.conv.get(), 0, 64},
                                  {nullptr, 0, 0, t.canvas->raw.get()},
                                  {t.planes.get(), 0, t.planes->size}};
  enc.set_bindings(bindings);
  // 128 invocations a group along a row, each a block of 4 x 2 pixels.
  enc.dispatch((t.pitch / 4 + 127) / 128, t.height / 2);
  // The submitted work keeps its own share of these, so they outlive a caller that drops the
  // PendingReadback early.
  enc.hold(t.planes);
  enc.hold(t.conv);
  enc.hold(t.canvas);
  auto state = std::make_shared<PendingReadbackState>();
  state->device = c.device;
  state->serial = c.device->submit(std::move(enc));
  state->canvas = std::move(canvas);
  return PendingReadback{std::move(state)};
}

// Shares the composed canvas instead of copying it; as long as the picture lives,
// take_canvas_target passes that canvas by. Null once the frame was read back, because the canvas
// has then moved to the pool.
SharedCanvasPicture canvas_picture(const PendingReadback& pending) {
  if (!pending.state || !pending.state->canvas) return nullptr;
  return std::make_shared<const CanvasPicture>(CanvasPicture{pending.state->canvas->canvas});
}

// Doesn't block. An empty state or serial 0 also counts as finished, so a caller that polls goes
// on to map_and_wait_readback and gets the error there instead of polling forever.
bool readback_finished(const PendingReadback& pending) {
  if (!pending.state || pending.state->serial == 0) return true;
  return pending.state->device->completed() >= pending.state->serial;
}

// Waits for the card, copies both planes into a tightly packed frame and returns the canvas to the
// pool. On an error the canvas isn't pooled; it goes away with the last share of the state.
std::expected<Nv12Frame, EngineError> map_and_wait_readback(Compositor& c, PendingReadback pending) {
  auto state = std::move(pending.state);
  if (!state || !state->canvas) {
    return std::unexpected(engine_errors::ReadBack{"the card couldn't hand the frame back"});
  }
  if (state->serial == 0) {
    return std::unexpected(engine_errors::ReadBack{"the card couldn't hand the frame back"});
  }
  if (c.device->completed() < state->serial && !c.device->wait(state->serial)) {
    return std::unexpected(engine_errors::ReadBack{
        c.device->lost() ? "the graphics card device was lost" : "waiting for the card timed out"});
  }
  CanvasTarget& t = *state->canvas;
  if (t.planes->mapped == nullptr) {
    return std::unexpected(engine_errors::ReadBack{"the card couldn't hand the frame back"});
  }
  // Must stand between the wait and the first read: the processor may otherwise see old cached
  // bytes instead of what the card wrote.
  c.device->invalidate(*t.planes);
  Nv12Frame frame;
  {
    std::lock_guard lock(c.canvas_mutex);
    // A spare frame is taken for its vectors' memory; its old size and bytes are overwritten
    // below.
    if (!c.spare_frames.empty()) {
      frame = std::move(c.spare_frames.back());
      c.spare_frames.pop_back();
    }
  }
  frame.width = t.width;
  frame.height = t.height;
  const std::uint8_t* y = t.planes->mapped;
  // UV starts after the padded Y rows, so the offset uses the pitch, not the width.
  const std::uint8_t* uv = y + std::size_t{t.pitch} * t.height;
  // Without padding each plane is one block. Otherwise rows are copied singly to leave the padding
  // out. A UV row is as many bytes as a Y row, since it holds half as many pairs of two bytes.
  if (t.pitch == t.width) {
    frame.y.assign(y, y + std::size_t{t.width} * t.height);
    frame.uv.assign(uv, uv + std::size_t{t.width} * (t.height / 2));
  } else {
    frame.y.resize(std::size_t{t.width} * t.height);
    frame.uv.resize(std::size_t{t.width} * (t.height / 2));
    for (std::uint32_t r = 0; r < t.height; ++r) {
      std::memcpy(frame.y.data() + std::size_t{r} * t.width, y + std::size_t{r} * t.pitch, t.width);
    }
    for (std::uint32_t r = 0; r < t.height / 2; ++r) {
      std::memcpy(frame.uv.data() + std::size_t{r} * t.width, uv + std::size_t{r} * t.pitch, t.width);
    }
  }
  {
    // Only after the copy: once pooled, another thread may take the canvas and have its planes
    // overwritten. Nothing below may use t.
    std::lock_guard lock(c.canvas_mutex);
    while (c.canvas_pool.size() >= kCanvasPoolKept) c.canvas_pool.pop_front();
    c.canvas_pool.push_back(std::move(state->canvas));
  }
  return frame;
}

void recycle_nv12_frame(Compositor& c, Nv12Frame frame) {
  std::lock_guard lock(c.canvas_mutex);
  if (c.spare_frames.size() < kSpareFramesKept) c.spare_frames.push_back(std::move(frame));
}

// Copies a whole target to the processor as packed RGBA, four bytes a pixel, and blocks until the
// card is done.
std::expected<RgbaImage, EngineError> read_back_target(Compositor& c, Encoder&& enc,
                                                       const Target& target) {
  // Rows in the buffer round up to 256 bytes: 100 pixels are 400 bytes and take 512. The loop
  // below drops the padding.
  const std::uint32_t pitch = (target.width * 4 + 255) & ~255U;
  auto buffer = c.device->create_readback_buffer(std::uint64_t{pitch} * target.height,
                                                 VK_BUFFER_USAGE_TRANSFER_DST_BIT);
  enc.copy_texture_to_buffer(target.texture, buffer, pitch, target.width, target.height);
  const std::uint64_t serial = c.device->submit(std::move(enc));
  if (!c.device->wait(serial) || buffer->mapped == nullptr) {
    return std::unexpected(engine_errors::ReadBack{"the card couldn't hand the frame back"});
  }
  c.device->invalidate(*buffer);
  RgbaImage image;
  image.width = target.width;
  image.height = target.height;
  image.bytes.resize(std::size_t{target.width} * target.height * 4);
  for (std::uint32_t r = 0; r < target.height; ++r) {
    std::memcpy(image.bytes.data() + std::size_t{r} * target.width * 4,
                buffer->mapped + std::size_t{r} * pitch, std::size_t{target.width} * 4);
  }
  return image;
}

}  // namespace corvalith::ziroraraz
