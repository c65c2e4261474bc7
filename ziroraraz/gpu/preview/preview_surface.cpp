// A view's window surface: made once, configured again after resizes and
// failures (spaced by a growing wait), and each frame's picture drawn into it.
#include <algorithm>

#include "ziroraraz/gpu/effects/filter_cache.hpp"
#include "ziroraraz/gpu/effects/scratch_pool.hpp"
#include "ziroraraz/gpu/graphics_error.hpp"
#include "ziroraraz/gpu/preview/preview.hpp"
#include "ziroraraz/gpu/preview/preview_pass.hpp"
#include "ziroraraz/gpu/vk/surface.hpp"

namespace corvalith::ziroraraz {

// What one view keeps between frames. While configured is false nothing is drawn, and the next
// frame has to configure the surface first; retry_at and attempts space those tries and are reset
// together.
class PreviewSurface {
 public:
  std::unique_ptr<vk::Surface> surface;
  // Shared, so whoever got the cell from preview_view_cell can go on writing sizes to it after
  // this object is gone.
  std::shared_ptr<PreviewViewCell> view_cell = std::make_shared<PreviewViewCell>();
  std::optional<std::chrono::steady_clock::time_point> retry_at;
  std::uint32_t attempts = 0;
  // A resize changes this only after the surface accepted the new size, so a retry has the last
  // accepted configuration to fall back on.
  vk::SurfaceConfig config;
  bool configured = false;
};

void PreviewSurfaceDeleter::operator()(PreviewSurface* s) const { delete s; }

void request_preview_size(PreviewViewCell& cell, std::uint32_t width, std::uint32_t height) {
  // Both sides go into one atomic word, width in the upper half, so a reader can't pair the width
  // of one request with the height of another. Raising each to at least 1 keeps 0 free to mean
  // that nothing is pending. A newer request overwrites one not yet taken.
  cell.pending_size.store((std::uint64_t{std::max(width, 1U)} << 32) | std::max(height, 1U));
}

std::shared_ptr<PreviewViewCell> preview_view_cell(const PreviewSurface& surface) { return surface.view_cell; }

namespace {

constexpr auto kFirstRetry = std::chrono::milliseconds(100);
constexpr std::uint64_t kAcquireWaitNs = 100'000'000;

bool is_srgb(VkFormat f) {
  switch (f) {
    case VK_FORMAT_R8_SRGB:
    case VK_FORMAT_R8G8_SRGB:
    case VK_FORMAT_R8G8B8_SRGB:
    case VK_FORMAT_B8G8R8_SRGB:
    case VK_FORMAT_R8G8B8A8_SRGB:
    case VK_FORMAT_B8G8R8A8_SRGB:
    case VK_FORMAT_A8B8G8R8_SRGB_PACK32:
    case VK_FORMAT_BC1_RGB_SRGB_BLOCK:
    case VK_FORMAT_BC1_RGBA_SRGB_BLOCK:
    case VK_FORMAT_BC2_SRGB_BLOCK:
    case VK_FORMAT_BC3_SRGB_BLOCK:
    case VK_FORMAT_BC7_SRGB_BLOCK:
    case VK_FORMAT_ETC2_R8G8B8_SRGB_BLOCK:
    case VK_FORMAT_ETC2_R8G8B8A1_SRGB_BLOCK:
    case VK_FORMAT_ETC2_R8G8B8A8_SRGB_BLOCK: return true;
    default: return false;
  }
}

bool lost(const Compositor& c) { return c.errors->lost.load() || c.device->lost(); }

// The compositor's guarded configuration: under the submit lock, inside an error
// scope, a refusal filed as a graphics error and answered with false.
bool configure_surface_checked(Compositor& c, vk::Surface& surface, const vk::SurfaceConfig& config) {
  // The lock is held from before the lost check until the scope is popped, so other work under the
  // same lock can't run between push and pop.
  std::lock_guard lock(c.device->submit_lock());
  if (lost(c)) return false;
  c.device->push_error_scope();
  const bool ok = surface.configure(config);
  const std::optional<vk::GpuError> error = c.device->pop_error_scope();
  // A caught error decides the answer even when configure itself returned true.
  if (error) {
    graphics_error_text(*c.errors, *error);
    return false;
  }
  return ok;
}

void set_retry(PreviewSurface& s, std::chrono::steady_clock::time_point now) {
  // The wait doubles from 100 ms: 0 earlier attempts give 100, 1 gives 200, and from 5 on it stays
  // at 32 x 100 = 3200 ms. The cap also keeps the shift inside 32 bits.
  s.retry_at = now + kFirstRetry * (1U << std::min<std::uint32_t>(s.attempts, 5));
  // Stops at the largest value, since wrapping to 0 would bring the shortest wait back.
  if (s.attempts != UINT32_MAX) ++s.attempts;
}

void clear_retry(PreviewSurface& s) {
  s.retry_at.reset();
  s.attempts = 0;
}

bool retry_ahead(const PreviewSurface& s, std::chrono::steady_clock::time_point now) {
  return s.retry_at && *s.retry_at > now;
}

void put_back(PreviewViewCell& cell, std::uint64_t size) {
  // Stores only while the cell still holds 0, so a size requested after this one was taken wins
  // over it.
  std::uint64_t expected = 0;
  cell.pending_size.compare_exchange_strong(expected, size);
}

// Configures with the stored configuration, once no retry waits.
bool configure_again(Compositor& c, PreviewSurface& s, std::chrono::steady_clock::time_point now) {
  // Returning here leaves a running wait as it is; only a real try that fails lengthens it.
  if (lost(c) || retry_ahead(s, now)) return false;
  if (configure_surface_checked(c, *s.surface, s.config)) {
    clear_retry(s);
    s.configured = true;
    return true;
  }
  set_retry(s, now);
  return false;
}

}  // namespace

std::expected<PreviewSurfacePtr, EngineError> create_preview_surface(Compositor& c, PreviewWindow window,
                                                                    std::uint32_t width, std::uint32_t height) {
  auto refuse = [](std::string why) { return std::unexpected(EngineError(engine_errors::NoGraphicsCard{std::move(why)})); };
  if (window.display == nullptr || window.window == 0) return refuse("no window to draw in");
  auto surface = vk::Surface::from_xlib(c.device, window.display, window.window);
  if (!surface) return refuse("the preview's surface couldn't be made: " + surface.error());
  const vk::SurfaceCapabilities caps = (*surface)->capabilities();
  if (caps.formats.empty()) return refuse("the preview's surface takes no format this card draws");
  // The view writes the canvas's values as they are, so not through an sRGB format.
  auto chosen = std::find_if(caps.formats.begin(), caps.formats.end(),
                             [](const VkSurfaceFormatKHR& f) { return !is_srgb(f.format); });
  // When every format on offer is sRGB, the first one is taken rather than refusing the view.
  if (chosen == caps.formats.end()) chosen = caps.formats.begin();
  const std::uint32_t limit = std::max(c.device->max_texture_side(), 1U);
  PreviewSurfacePtr s(new PreviewSurface());
  s->surface = std::move(*surface);
  s->config.format = chosen->format;
  s->config.color_space = chosen->colorSpace;
  // A side of 0 becomes 1 and one past the card's limit is cut to it: with a limit of 16384, 20000
  // becomes 16384.
  s->config.width = width == 0 ? 1 : std::min(width, limit);
  s->config.height = height == 0 ? 1 : std::min(height, limit);
  s->config.alpha = caps.alpha_modes.empty() ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR : caps.alpha_modes.front();
  s->config.frame_latency = 2;
  // A refusal here destroys s and the surface it owns on return. No retry is set, so the caller
  // has to create the surface anew.
  if (!configure_surface_checked(c, *s->surface, s->config)) return refuse("the preview's surface couldn't be configured");
  s->configured = true;
  return s;
}

// True only when the surface was configured by this call. False covers a lost device, a running
// wait, a hidden view, no pending size, an unchanged size and a refusal, so callers that need to
// know whether drawing is possible look at configured.
bool apply_preview_resize(Compositor& c, PreviewSurface& s, std::chrono::steady_clock::time_point now) {
  if (lost(c)) {
    s.configured = false;
    return false;
  }
  // Checked before the size is taken, so it stays pending in the cell until the wait is over or
  // the view is shown.
  if (retry_ahead(s, now) || s.view_cell->hidden.load()) return false;
  const std::uint64_t size = s.view_cell->pending_size.exchange(0);
  if (size == 0) return false;
  // The view may have been hidden between the first check and the exchange, so the size goes back
  // for when it is shown again.
  if (s.view_cell->hidden.load()) {
    put_back(*s.view_cell, size);
    return false;
  }
  const std::uint32_t limit = std::max(c.device->max_texture_side(), 1U);
  const std::uint32_t w = std::min(std::max(static_cast<std::uint32_t>(size >> 32), 1U), limit);
  const std::uint32_t h = std::min(std::max(static_cast<std::uint32_t>(size & 0xFFFFFFFFU), 1U), limit);
  // An equal size is dropped only while the surface is configured; after a failure the same size
  // still has to go through.
  if (s.configured && s.config.width == w && s.config.height == h) return false;
  // Works on a copy, so a refusal leaves the stored configuration untouched.
  vk::SurfaceConfig next = s.config;
  next.width = w;
  next.height = h;
  if (configure_surface_checked(c, *s.surface, next)) {
    s.config = next;
    clear_retry(s);
    s.configured = true;
    return true;
  }
  s.configured = false;
  set_retry(s, now);
  put_back(*s.view_cell, size);
  return false;
}

// Composes the picture, takes the view's texture, draws and presents. True means presented, false
// a frame skipped for the view's sake or for want of a picture, and an error means the scene or
// transition couldn't be composed.
std::expected<bool, EngineError> render_preview_frame(Compositor& c, PreviewSurface& s, const PreviewSource& source,
                                                      const PreviewOverlay& overlay) {
  const auto now = std::chrono::steady_clock::now();
  if (lost(c)) {
    s.configured = false;
    return false;
  }
  if (!s.configured) {
    if (s.view_cell->hidden.load()) return false;
    (void)apply_preview_resize(c, s, now);
    // The pending size is tried first, so a new size needs one configuration instead of two. If
    // that try failed, it set a retry later than this same now, and configure_again returns at
    // once rather than trying twice in a frame.
    if (!s.configured && !configure_again(c, s, now)) return false;
  }

  // The picture is composed before the view's texture is taken, so a scene that
  // fails takes nothing from the view and presents nothing.
  FrameScope scope;
  Encoder enc(c.device);
  std::shared_ptr<const Target> picture;
  if (const auto* shown = std::get_if<SharedCanvasPicture>(&source)) {
    if (!*shown || !(*shown)->target) return false;
    picture = (*shown)->target;
  } else {
    const bool transition = std::holds_alternative<TransitionFrame>(source);
    const std::uint32_t w = transition ? std::get<TransitionFrame>(source).width : std::get<PreviewScene>(source).width;
    const std::uint32_t h = transition ? std::get<TransitionFrame>(source).height : std::get<PreviewScene>(source).height;
    // The sides are checked before a scratch target of that size is asked for.
    if (auto e = check_side(c, w, h)) return std::unexpected(*e);
    std::shared_ptr<Target> target = c.scratch->take(c, w, h);
    if (transition) {
      if (auto e = draw_transition(c, enc, *target, std::get<TransitionFrame>(source))) return std::unexpected(*e);
    } else {
      const auto& scene = std::get<PreviewScene>(source);
      if (auto e = check_scene_pictures(c, scene.items)) return std::unexpected(*e);
      if (auto e = draw_items(c, enc, *target, scene.items, Affine{}, TargetStart::Clear)) return std::unexpected(*e);
    }
    picture = target;
  }
  enc.hold(picture);

  const vk::SurfaceFrame frame = s.surface->acquire(kAcquireWaitNs);
  switch (frame.outcome) {
    case vk::Acquired::Texture: break;
    // The configuration still stands, so the next frame simply tries to acquire again.
    case vk::Acquired::Timeout:
    case vk::Acquired::Occluded: return false;
    case vk::Acquired::Suboptimal:
      // This outcome is given back with drop before the surface is configured again; the frame is
      // skipped though it could be acquired.
      s.surface->drop(frame);
      s.configured = false;
      (void)configure_again(c, s, now);
      return false;
    case vk::Acquired::Outdated:
    case vk::Acquired::Lost:
    case vk::Acquired::Error:
      // Configured again at once unless a wait is running. This frame is skipped either way, and
      // the next one draws if that worked.
      s.configured = false;
      (void)configure_again(c, s, now);
      return false;
  }
  // Undefined as the old layout lets the driver discard what the texture held, so nothing of an
  // earlier frame may be relied on.
  enc.layout_barrier(frame.view->texture->image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL);
  draw_preview_pass(c, enc, frame.view, s.config.format, s.config.width, s.config.height, *picture, overlay);
  const bool presented = s.surface->present(frame, std::move(enc));
  keep_filtered_pictures(c);
  c.device->poll();
  // Only marked here; the next frame does the configuring.
  if (!presented) {
    s.configured = false;
    return false;
  }
  return true;
}

}  // namespace corvalith::ziroraraz
