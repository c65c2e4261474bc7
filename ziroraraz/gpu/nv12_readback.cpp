// A composed canvas turned into NV12 on the card (BT.709, limited range, chroma
// sited left) and both planes copied back for the encoders.
#include <algorithm>
#include <cstring>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

namespace {
constexpr std::size_t kCanvasPoolKept = 34;

std::uint32_t pitch_of(std::uint32_t width) { return (width + 255) & ~255U; }
}  // namespace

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

std::unique_ptr<CanvasTarget> take_canvas_target(Compositor& c, std::uint32_t width,
                                                 std::uint32_t height) {
  {
    std::lock_guard lock(c.canvas_mutex);
    for (auto it = c.canvas_pool.begin(); it != c.canvas_pool.end(); ++it) {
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
  const VkImageUsageFlags plane_usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  t->y_plane = d.create_texture({width, height, 1, false, VK_FORMAT_R8_UNORM, VK_FORMAT_UNDEFINED,
                                 plane_usage, "nv12"});
  t->uv_plane = d.create_texture({width / 2, height / 2, 1, false, VK_FORMAT_R8G8_UNORM,
                                  VK_FORMAT_UNDEFINED, plane_usage, "nv12"});
  t->y_view = d.create_view(t->y_plane, VK_FORMAT_R8_UNORM);
  t->uv_view = d.create_view(t->uv_plane, VK_FORMAT_R8G8_UNORM);
  t->y_buffer = d.create_buffer(std::uint64_t{t->pitch} * height, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true);
  t->uv_buffer =
      d.create_buffer(std::uint64_t{t->pitch} * (height / 2), VK_BUFFER_USAGE_TRANSFER_DST_BIT, true);
  return t;
}

PendingReadback start_nv12_readback(Compositor& c, Encoder&& enc,
                                    std::unique_ptr<CanvasTarget> canvas) {
  CanvasTarget& t = *canvas;
  const vk::Binding bindings[] = {{t.conv.get(), 0, 64},
                                  {nullptr, 0, 0, t.canvas->raw.get()},
                                  {nullptr, 0, 0, nullptr, c.linear.get()}};
  for (int plane = 0; plane < 2; ++plane) {
    enc.begin_pass(plane == 0 ? t.y_view : t.uv_view, std::array<float, 4>{0, 0, 0, 1});
    enc.set_pipeline(plane == 0 ? c.nv12_y : c.nv12_uv);
    enc.set_bindings(bindings);
    enc.draw(3);
    enc.end_pass();
  }
  enc.copy_texture_to_buffer(t.y_plane, t.y_buffer, t.pitch, t.width, t.height);
  enc.copy_texture_to_buffer(t.uv_plane, t.uv_buffer, t.pitch, t.width / 2, t.height / 2);
  enc.hold(t.conv);
  enc.hold(t.canvas);
  auto state = std::make_shared<PendingReadbackState>();
  state->device = c.device;
  state->serial = c.device->submit(std::move(enc));
  state->canvas = std::move(canvas);
  return PendingReadback{std::move(state)};
}

bool readback_finished(const PendingReadback& pending) {
  if (!pending.state || pending.state->serial == 0) return true;
  return pending.state->device->completed() >= pending.state->serial;
}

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
  if (t.y_buffer->mapped == nullptr || t.uv_buffer->mapped == nullptr) {
    return std::unexpected(engine_errors::ReadBack{"the card couldn't hand the frame back"});
  }
  Nv12Frame frame;
  frame.width = t.width;
  frame.height = t.height;
  frame.y.resize(std::size_t{t.width} * t.height);
  frame.uv.resize(std::size_t{t.width} * (t.height / 2));
  for (std::uint32_t r = 0; r < t.height; ++r) {
    std::memcpy(frame.y.data() + std::size_t{r} * t.width, t.y_buffer->mapped + std::size_t{r} * t.pitch, t.width);
  }
  for (std::uint32_t r = 0; r < t.height / 2; ++r) {
    std::memcpy(frame.uv.data() + std::size_t{r} * t.width, t.uv_buffer->mapped + std::size_t{r} * t.pitch, t.width);
  }
  {
    std::lock_guard lock(c.canvas_mutex);
    while (c.canvas_pool.size() >= kCanvasPoolKept) c.canvas_pool.pop_front();
    c.canvas_pool.push_back(std::move(state->canvas));
  }
  return frame;
}

std::expected<RgbaImage, EngineError> read_back_target(Compositor& c, Encoder&& enc,
                                                       const Target& target) {
  const std::uint32_t pitch = (target.width * 4 + 255) & ~255U;
  auto buffer = c.device->create_buffer(std::uint64_t{pitch} * target.height,
                                        VK_BUFFER_USAGE_TRANSFER_DST_BIT, true);
  enc.copy_texture_to_buffer(target.texture, buffer, pitch, target.width, target.height);
  const std::uint64_t serial = c.device->submit(std::move(enc));
  if (!c.device->wait(serial) || buffer->mapped == nullptr) {
    return std::unexpected(engine_errors::ReadBack{"the card couldn't hand the frame back"});
  }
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
