/*
 * Builds a ready compositor and answers questions about it. Creation opens the graphics device
 * first, since every later object comes from it, then wires the device's callbacks to a shared
 * error state, makes the layouts, samplers and blank textures, and builds the pipelines that
 * frames need at once. Failing to open the device is the one error handed back to the caller. The
 * side limit worked out here is the one that the size check enforces and the status reports.
 */
#include <algorithm>
#include <chrono>

#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/effects/scratch_pool.hpp"
#include "ziroraraz/gpu/effects/shader_effect_cache.hpp"
#include "ziroraraz/gpu/graphics_error.hpp"
#include "ziroraraz/gpu/shader_table.hpp"

namespace corvalith::ziroraraz {

namespace {

using Kind = vk::BindLayout::Kind;

#ifdef NDEBUG
// Used when the caller leaves the validation option unset: off in release builds, on in debug
// builds. An explicit option wins either way.
constexpr bool kValidationByDefault = false;
#else
constexpr bool kValidationByDefault = true;
#endif

// The pipelines every frame and every scene switch need are built at the start, so no
// live frame waits for them. Effect pipelines are built on first use: on lavapipe all
// 44 of them held about 60 MB, where a scene uses a few, each built in a few ms.
void warm_pipelines(Compositor& c) {
  const auto start = std::chrono::steady_clock::now();
  for (const char* e : {"fs_fade", "fs_fade_to_color"}) (void)get_transition_pipeline(c, e, false);
  for (const char* e : {"fs_slide", "fs_swipe", "fs_luma"}) (void)get_transition_pipeline(c, e, true);
  for (bool srgb : {false, true}) {
    // Quads are drawn both ways: draw_quads turns blending off for a Normal quad over untouched
    // cleared pixels and on elsewhere. With raw and sRGB targets that makes four variants of
    // filter 0.
    for (bool blended : {false, true}) (void)get_item_pipeline(c, 0, BlendMode::Normal, srgb, blended);
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  base::log_debug(kComposeLog, "the compositor's pipelines are built ms={}", ms);
}

}  // namespace

// The general size rule comes first and its error is passed on unchanged; the card's own limit
// comes second. The limit is inclusive: with max_side 8192, a side of 8192 passes and 8193 is
// refused.
std::optional<EngineError> check_side(const Compositor& c, std::uint32_t width,
                                      std::uint32_t height) {
  if (auto ok = check_picture_size(width, height); !ok) return ok.error();
  // Many cards stop short of 16384: say so rather than draw nothing.
  if (width > c.max_side || height > c.max_side) {
    return engine_errors::Message{
        fmt::format("a picture is {}x{}: this graphics card takes at most {} pixels each way",
                    width, height, c.max_side)};
  }
  return std::nullopt;
}

std::expected<std::shared_ptr<Compositor>, EngineError> create_compositor(
    const CompositorOptions& options) {
  vk::DeviceOptions dopts;
  dopts.validation = options.validation.value_or(kValidationByDefault);
  auto device = vk::Device::open(dopts);
  if (!device) return std::unexpected(engine_errors::NoGraphicsCard{device.error()});
  auto c = std::make_shared<Compositor>();
  c->device = *device;
  c->options = options;
  c->errors = std::make_shared<ErrorState>();
  c->max_side = std::min(kMaxPictureSide, c->device->max_texture_side());
  const auto& a = c->device->adapter();
  if (a.cpu) {
    base::log_info(kComposeLog,
                   "no graphics card: the picture is drawn on the CPU card={} driver={}", a.name,
                   a.driver);
  } else {
    base::log_info(kComposeLog, "Ziroraraz draws on this card card={} vendor={} device={} type={} driver={}",
                   a.name, a.vendor, a.device, a.type, a.driver);
  }
  // The device's callbacks hold only the shared error state.
  std::weak_ptr<ErrorState> errors = c->errors;
  // Set before the first texture or pipeline is made, so errors from creating them are recorded
  // too. The weak pointer makes a late callback do nothing once the error state is gone, and
  // capturing the compositor instead would tie it and its device into an ownership cycle.
  c->device->set_uncaptured_handler([errors](vk::GpuError e) {
    if (auto s = errors.lock()) graphics_error_text(*s, e);
  });
  c->device->set_lost_handler([errors](std::string why) {
    if (auto s = errors.lock()) device_lost_text(*s, why);
  });

  auto& d = *c->device;
  // The order of kinds is the order of binding slots: draw_item_quad fills uniform, texture and
  // sampler in this sequence, so a change here must be made there too.
  c->item_layout = d.create_bind_layout({Kind::Uniform, Kind::Texture2D, Kind::Sampler});
  c->transition_layout = d.create_bind_layout(
      {Kind::Uniform, Kind::Texture2D, Kind::Texture2D, Kind::Texture2D, Kind::Sampler});
  c->effect_layout = d.create_bind_layout(
      {Kind::Uniform, Kind::Texture2D, Kind::Sampler, Kind::Texture2D, Kind::Texture3D});
  c->yuv_layout =
      d.create_bind_layout({Kind::Uniform, Kind::Texture2D, Kind::Texture2D, Kind::Sampler});
  c->preview_layout = d.create_bind_layout({Kind::Texture2D, Kind::Sampler});
  c->nv12_layout = d.create_bind_layout({Kind::Uniform, Kind::Texture2D, Kind::Storage});
  c->linear = d.create_sampler(true);
  c->point = d.create_sampler(false);

  // Naming kSrgb as the second format lets one texture carry both views. The cube below names none
  // and gets a raw view only.
  auto blank = d.create_texture({1, 1, 1, false, kRaw, kSrgb, VK_IMAGE_USAGE_SAMPLED_BIT, "blank"});
  c->blank = Target{blank, d.create_view(blank, kSrgb), d.create_view(blank, kRaw), 1, 1};
  auto cube = d.create_texture(
      {1, 1, 1, true, kRaw, VK_FORMAT_UNDEFINED, VK_IMAGE_USAGE_SAMPLED_BIT, "blank cube"});
  c->blank_cube = d.create_view(cube, kRaw);

  c->nv12 = d.create_compute_pipeline(c->nv12_layout, shader_spirv("draw", "cs_nv12"), "nv12");

  c->scratch = std::make_shared<ScratchPool>(options.scratch_pool_off);
  c->shader_effects = std::make_shared<Compositor::ShaderEffectCache>();
  // Kept last, because the pipeline getters work on the compositor's layouts, which must exist by
  // now.
  warm_pipelines(*c);
  return c;
}

CompositorStatus compositor_status(const Compositor& c) {
  CompositorStatus s;
  s.card = c.device->adapter().name;
  s.on_cpu = c.device->adapter().cpu;
  // Either source is enough to report a loss: the flag in the shared error state or the device's
  // own answer.
  s.device_lost = c.errors->lost.load() || c.device->lost();
  s.graphics_error_count = c.errors->count.load();
  {
    // The text is a string that callbacks may replace, so it is copied under the lock. The atomic
    // count is read before that, so the two need not belong to the same moment.
    std::lock_guard lock(c.errors->mutex);
    s.graphics_problem_text = c.errors->problem;
  }
  s.max_texture_side = c.max_side;
  return s;
}

}  // namespace corvalith::ziroraraz
