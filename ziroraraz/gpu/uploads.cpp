// Source pictures onto the card: RGBA and screen BGRA through a small ring of
// staging buffers when rows line up, through the queue otherwise; NV12 as two plane
// textures turned into RGB by one pass on the card.
#include <algorithm>
#include <cstring>

#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/effects/filter_cache.hpp"
#include "ziroraraz/gpu/shader_table.hpp"
#include "ziroraraz/gpu/staging.hpp"

namespace corvalith::ziroraraz {

// What one NV12 source keeps between frames. Size, matrix and range say what the textures and the
// rows buffer were built for; a frame that differs in one of them gets a new set.
struct Nv12Planes {
  std::shared_ptr<vk::Texture> luma, chroma;
  std::shared_ptr<vk::TextureView> luma_view, chroma_view;
  std::shared_ptr<vk::Buffer> rows;
  std::uint32_t width = 0, height = 0;
  bool bt709 = false, full_range = false;
};

namespace {

constexpr VkFormat kBgra = VK_FORMAT_B8G8R8A8_UNORM;

SourceTexture new_source_texture(Compositor& c, std::uint32_t w, std::uint32_t h, VkFormat format,
                                 bool render, const char* label) {
  auto& d = *c.device;
  const VkFormat srgb = format == kBgra ? VK_FORMAT_B8G8R8A8_SRGB : kSrgb;
  VkImageUsageFlags usage = VK_IMAGE_USAGE_SAMPLED_BIT;
  // Only a texture that a pass draws into, as for NV12, needs this usage.
  if (render) usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  auto t = d.create_texture({w, h, 1, false, format, srgb, usage, label});
  SourceTexture s;
  s.target = Target{t, d.create_view(t, srgb), d.create_view(t, format), w, h};
  s.format = format;
  s.render_attachment = render;
  // The counter is shared by the sources, so each update gets a number of its own.
  s.generation = c.update_counter.fetch_add(1) + 1;
  return s;
}

// Eight bytes at a time: a picture with no transparency can replace what is under
// it by a copy, and hide what it covers.
bool all_opaque(std::span<const std::uint8_t> rgba) {
  // On a little-endian machine these are bytes 3 and 7, the alphas of two neighbouring pixels.
  constexpr std::uint64_t kAlphas = 0xFF000000FF000000ULL;
  std::size_t i = 0;
  for (; i + 8 <= rgba.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, rgba.data() + i, 8);
    if ((word & kAlphas) != kAlphas) return false;
  }
  // An odd pixel count leaves one pixel over. With 12 bytes the loop above stops at 8, and this
  // checks byte 11. An empty picture counts as opaque.
  for (i += 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 0xFF) return false;
  }
  return true;
}

void drop_planes(Compositor& c, std::uint64_t key) {
  // Declared before the lock, so it is destroyed after the unlock and the textures are not
  // released while other threads wait for the mutex.
  std::shared_ptr<Nv12Planes> gone;
  std::lock_guard lock(c.plane_mutex);
  if (auto it = c.planes.find(key); it != c.planes.end()) {
    gone = std::move(it->second);
    c.planes.erase(it);
  }
}

}  // namespace

// Returns false when the caller has to write through the queue instead. The bytes must hold at
// least width * 4 * height. Picture uploads call this with texture_mutex held, so the order is
// texture_mutex, then staging_mutex; taking them the other way round elsewhere could deadlock.
bool upload_through_staging(Compositor& c, std::uint64_t source, const Target& texture,
                            std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> bytes) {
  if (width % kStagingWidthStep != 0) return false;
  std::lock_guard lock(c.staging_mutex);
  auto& ring = c.staging[source];
  if (!ring) ring = std::make_shared<StagingRing>();
  // The buffers are sized for one picture size, so a new size starts an empty ring.
  if (ring->width != width || ring->height != height) {
    ring->buffers.clear();
    ring->width = width;
    ring->height = height;
  }
  const std::uint64_t done = c.device->completed();
  StagingBuffer* pick = nullptr;
  for (auto& b : ring->buffers) {
    // busy_until is the number of the submission that last read the buffer. With 7 completed, a
    // buffer marked 7 is free and one marked 8 is not; writing to that one would change bytes the
    // card may still be copying.
    if (b.busy_until <= done) {
      pick = &b;
      break;
    }
  }
  if (pick == nullptr) {
    // With the ring full and each buffer in flight, the upload goes through the queue rather than
    // waiting for the card.
    if (ring->buffers.size() >= kStagingBuffersPerSource) return false;
    StagingBuffer b;
    b.buffer = c.device->create_buffer(std::uint64_t{width} * 4 * height,
                                       VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true);
    ring->buffers.push_back(std::move(b));
    // Taken after push_back, which may move the elements and leave an earlier pointer dangling.
    pick = &ring->buffers.back();
  }
  if (pick->buffer->mapped == nullptr) {
    // A buffer without mapped memory can't be written, so it leaves the ring and is not picked
    // again by the next upload.
    ring->buffers.erase(ring->buffers.begin() + (pick - ring->buffers.data()));
    return false;
  }
  std::memcpy(pick->buffer->mapped, bytes.data(), std::size_t{width} * 4 * height);
  FrameScope scope;
  Encoder enc(c.device);
  enc.copy_buffer_to_texture(pick->buffer, width * 4, texture.texture, width, height);
  pick->busy_until = c.device->submit(std::move(enc));
  if (pick->busy_until == 0) pick->busy_until = UINT64_MAX;  // never ready again
  return true;
}

// Writes into the source's present texture when size and format match and it is not pinned;
// otherwise a new texture takes its place. The byte count must be exact, and a refused picture
// leaves the old one as it was.
std::expected<void, EngineError> upload_picture(Compositor& c, std::uint64_t source,
                                                const RgbaPicture& picture) {
  if (auto e = check_side(c, picture.width, picture.height)) return std::unexpected(*e);
  if (!picture.bytes || picture.bytes->size() != std::size_t{picture.width} * picture.height * 4) {
    return std::unexpected(engine_errors::PictureBytes{picture.width, picture.height});
  }
  // The source now sends RGBA, so planes left from NV12 frames have no further use.
  drop_planes(c, source);
  std::lock_guard lock(c.texture_mutex);
  auto it = c.textures.find(source);
  if (it != c.textures.end() && !it->second.pinned && it->second.target.width == picture.width &&
      it->second.target.height == picture.height && it->second.format == kRaw) {
    if (!upload_through_staging(c, source, it->second.target, picture.width, picture.height,
                                *picture.bytes)) {
      c.device->write_texture(it->second.target.texture, *picture.bytes, picture.width * 4,
                              picture.width, picture.height);
    }
    // The texture object stays the same, so only the new generation tells that its pixels changed.
    it->second.generation = c.update_counter.fetch_add(1) + 1;
    it->second.opaque = all_opaque(*picture.bytes);
    return {};
  }
  SourceTexture s = new_source_texture(c, picture.width, picture.height, kRaw, false, "picture");
  c.device->write_texture(s.target.texture, *picture.bytes, picture.width * 4, picture.width,
                          picture.height);
  s.opaque = all_opaque(*picture.bytes);
  c.textures[source] = std::move(s);
  return {};
}

// Like upload_picture, but the bytes are BGRA and may run past the picture; the surplus is
// ignored.
std::expected<void, EngineError> upload_screen_picture(Compositor& c, std::uint64_t source,
                                                       const ScreenPicture& picture) {
  if (auto e = check_side(c, picture.width, picture.height)) return std::unexpected(*e);
  if (!picture.bytes || picture.bytes->size() < std::size_t{picture.width} * picture.height * 4) {
    return std::unexpected(engine_errors::PictureBytes{picture.width, picture.height});
  }
  drop_planes(c, source);
  std::lock_guard lock(c.texture_mutex);
  auto it = c.textures.find(source);
  // The format counts as well as the size: BGRA bytes written into an RGBA texture would swap red
  // and blue.
  if (it == c.textures.end() || it->second.pinned || it->second.target.width != picture.width ||
      it->second.target.height != picture.height || it->second.format != kBgra) {
    c.textures[source] = new_source_texture(c, picture.width, picture.height, kBgra, false, "screen");
    // The iterator may have been end(), so the entry is looked up again after the insert.
    it = c.textures.find(source);
  }
  const std::span<const std::uint8_t> bytes(picture.bytes->data(),
                                            std::size_t{picture.width} * picture.height * 4);
  if (!upload_through_staging(c, source, it->second.target, picture.width, picture.height, bytes)) {
    c.device->write_texture(it->second.target.texture, bytes, picture.width * 4, picture.width,
                            picture.height);
  }
  it->second.generation = c.update_counter.fetch_add(1) + 1;
  return {};
}

// Three rows for red, green and blue, each with factors for Y, Cb and Cr and a constant, applied
// to samples from 0 to 1. The constants fold in the offsets: in limited range Y = 16 gives 16/219
// - 16/219 = 0 and Y = 235 gives 219/219 = 1. Chroma 128 cancels to 0 in both ranges.
std::array<float, 12> yuv_rows(bool bt709, bool full_range) {
  const float kb = bt709 ? 0.0722F : 0.114F;
  const float kr = bt709 ? 0.2126F : 0.299F;
  const float kg = 1 - kr - kb;
  const float ys = full_range ? 1.0F : 255.0F / 219.0F;
  const float yo = full_range ? 0.0F : -16.0F / 219.0F;
  const float cs = full_range ? 1.0F : 255.0F / 224.0F;
  const float co = full_range ? -128.0F / 255.0F : -128.0F / 224.0F;
  // Green is what remains of luma once red and blue are taken out, hence the division by its
  // weight.
  const float gb = 2 * kb * (1 - kb) / kg;
  const float gr = 2 * kr * (1 - kr) / kg;
  return {ys, 0, 2 * (1 - kr) * cs, 2 * (1 - kr) * co + yo,
          ys, -cs * gb, -cs * gr, yo - co * (gb + gr),
          ys, 2 * (1 - kb) * cs, 0, 2 * (1 - kb) * co + yo};
}

// Prepares the textures, writes both planes and records one pass that turns them into the source's
// RGB texture. Each mutex is released before the next is taken, so other threads may change the
// tables between the steps.
std::expected<void, EngineError> upload_nv12(Compositor& c, std::uint64_t source,
                                             const Nv12Picture& picture) {
  const std::uint32_t w = picture.width, h = picture.height;
  if (auto e = check_side(c, w, h)) return std::unexpected(*e);
  // A full luma plane plus half as many chroma bytes: 4x2 needs 8 + 4 = 12. Odd sides would leave
  // a chroma pair without its full block.
  if (w % 2 != 0 || h % 2 != 0 || picture.data.size() != std::size_t{w} * h + std::size_t{w} * h / 2) {
    return std::unexpected(engine_errors::PictureBytes{w, h});
  }
  {
    // NV12 frames don't go through the staging ring, so one left from RGBA or screen pictures is
    // let go.
    std::shared_ptr<StagingRing> gone;
    std::lock_guard lock(c.staging_mutex);
    if (auto it = c.staging.find(source); it != c.staging.end()) {
      gone = std::move(it->second);
      c.staging.erase(it);
    }
  }
  Target texture;
  {
    std::lock_guard lock(c.texture_mutex);
    auto it = c.textures.find(source);
    // A texture made by upload_picture can match in size and format and still lack
    // render_attachment; the pass could not draw into it, so it is replaced.
    if (it == c.textures.end() || it->second.pinned || it->second.target.width != w ||
        it->second.target.height != h || it->second.format != kRaw || !it->second.render_attachment) {
      c.textures[source] = new_source_texture(c, w, h, kRaw, true, "video");
      it = c.textures.find(source);
    }
    it->second.opaque = true;  // the conversion writes alpha 1
    // The copy shares ownership, so the texture stays alive for the pass even if the source is
    // removed once the lock is gone.
    texture = it->second.target;
  }
  {
    std::lock_guard lock(c.yuv_mutex);
    // Built by the first NV12 frame and kept for later ones; the lock stops two threads from both
    // building it.
    if (!c.yuv_pipeline) {
      vk::PipelineDesc d{c.yuv_layout, shader_spirv("yuv", "vs_full"), shader_spirv("yuv", "fs_rgb"),
                         kRaw, std::nullopt, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST};
      d.label = "yuv";
      c.yuv_pipeline = c.device->create_pipeline(d);
    }
  }
  auto& d = *c.device;
  Encoder enc(c.device);
  {
    std::lock_guard lock(c.plane_mutex);
    auto& planes = c.planes[source];
    // The matrix is written only when the set is built, so a change of matrix or range must
    // rebuild it just like a change of size.
    if (!planes || planes->width != w || planes->height != h || planes->bt709 != picture.bt709 ||
        planes->full_range != picture.full_range) {
      planes = std::make_shared<Nv12Planes>();
      planes->width = w, planes->height = h;
      planes->bt709 = picture.bt709, planes->full_range = picture.full_range;
      planes->luma = d.create_texture({w, h, 1, false, VK_FORMAT_R8_UNORM, VK_FORMAT_UNDEFINED,
                                       VK_IMAGE_USAGE_SAMPLED_BIT, "luma"});
      planes->chroma = d.create_texture({w / 2, h / 2, 1, false, VK_FORMAT_R8G8_UNORM,
                                         VK_FORMAT_UNDEFINED, VK_IMAGE_USAGE_SAMPLED_BIT, "chroma"});
      planes->luma_view = d.create_view(planes->luma, VK_FORMAT_R8_UNORM);
      planes->chroma_view = d.create_view(planes->chroma, VK_FORMAT_R8G8_UNORM);
      planes->rows = d.create_buffer(48, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true);
      const auto rows = yuv_rows(picture.bt709, picture.full_range);
      d.write_buffer(planes->rows, 0, {reinterpret_cast<const std::uint8_t*>(rows.data()), 48});
    }
    const std::span<const std::uint8_t> all(picture.data);
    d.write_texture(planes->luma, all.subspan(0, std::size_t{w} * h), w, w, h);
    // Chroma has half as many texels per row but two bytes in each, so its rows are w bytes long
    // too.
    d.write_texture(planes->chroma, all.subspan(std::size_t{w} * h), w, w / 2, h / 2);
    // The matrix yields values that are already gamma coded. Through the sRGB view they would be
    // encoded a second time.
    enc.begin_pass(texture.raw, vk::Load::Discard);
    enc.set_pipeline(c.yuv_pipeline);
    const vk::Binding b[] = {{planes->rows.get(), 0, 48},
                             {nullptr, 0, 0, planes->luma_view.get()},
                             {nullptr, 0, 0, planes->chroma_view.get()},
                             {nullptr, 0, 0, nullptr, c.linear.get()}};
    enc.set_bindings(b);
    enc.draw(3);
    // The bindings hold bare pointers, and drop_planes may run on another thread before the card
    // has finished.
    enc.hold(planes);
  }
  (void)d.submit(std::move(enc));
  // The entry is looked up again because it may have been removed since the lock was last held.
  // The generation rises only after the submit, so the new number is not seen before the pass is
  // queued.
  std::lock_guard lock(c.texture_mutex);
  if (auto it = c.textures.find(source); it != c.textures.end()) {
    it->second.generation = c.update_counter.fetch_add(1) + 1;
  }
  return {};
}

// Reduces the three uploads to success or failure; a caller that needs the reason has to call them
// directly.
bool upload_source_picture(Compositor& c, std::uint64_t source, const SourcePicture& picture) {
  return std::visit(
      [&](const auto& p) -> bool {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, RgbaPicture>) return upload_picture(c, source, p).has_value();
        if constexpr (std::is_same_v<T, ScreenPicture>) return upload_screen_picture(c, source, p).has_value();
        if constexpr (std::is_same_v<T, Nv12Picture>) return upload_nv12(c, source, p).has_value();
      },
      picture);
}

// Takes away the texture alone; the staging ring, the NV12 planes and the shared filter entries
// stay.
void remove_source_texture(Compositor& c, std::uint64_t source) {
  std::optional<SourceTexture> gone;
  std::lock_guard lock(c.texture_mutex);
  if (auto it = c.textures.find(source); it != c.textures.end()) {
    gone = std::move(it->second);
    c.textures.erase(it);
  }
}

// Clears what the tables hold for a source, one mutex at a time, so it adds no lock order of its
// own.
void forget_source_picture(Compositor& c, std::uint64_t source) {
  remove_source_texture(c, source);
  {
    std::vector<std::shared_ptr<FilterCacheEntry>> gone;
    std::lock_guard lock(c.filter_mutex);
    for (auto it = c.shared_filters.begin(); it != c.shared_filters.end();) {
      if ((*it)->source == source) {
        // Moved out before the erase, so the entries are destroyed after the unlock.
        gone.push_back(std::move(*it));
        it = c.shared_filters.erase(it);
      } else {
        ++it;
      }
    }
  }
  {
    std::shared_ptr<StagingRing> gone;
    std::lock_guard lock(c.staging_mutex);
    if (auto it = c.staging.find(source); it != c.staging.end()) {
      gone = std::move(it->second);
      c.staging.erase(it);
    }
  }
  drop_planes(c, source);
}

// Replaces a pinned texture with a copy of the same size. The entry is read under the lock, the
// copy is drawn without it, and the result is stored only if the entry still fits.
void unpin_source_texture(Compositor& c, std::uint64_t source) {
  SourceTexture old;
  {
    std::lock_guard lock(c.texture_mutex);
    auto it = c.textures.find(source);
    if (it == c.textures.end() || !it->second.pinned) return;
    old = it->second;
  }
  Target copy = create_canvas_target(c, old.target.width, old.target.height);
  Encoder enc(c.device);
  QuadDraw q;
  const float w = static_cast<float>(old.target.width), h = static_cast<float>(old.target.height);
  q.corners = {{{0, 0}, {w, 0}, {0, h}, {w, h}}};
  q.width = old.target.width;
  q.height = old.target.height;
  q.view = old.target.raw;
  draw_item_quad(c, enc, copy, q, vk::Load::Discard, false);
  (void)c.device->submit(std::move(enc));
  std::lock_guard lock(c.texture_mutex);
  auto it = c.textures.find(source);
  // Another thread may have removed, unpinned or resized the source during the drawing; the copy
  // is then dropped and the newer entry stays.
  if (it == c.textures.end() || !it->second.pinned || it->second.target.width != old.target.width ||
      it->second.target.height != old.target.height) {
    return;
  }
  SourceTexture fresh;
  fresh.target = copy;
  fresh.format = kRaw;
  fresh.render_attachment = true;
  // The copy shows the same pixels, so it keeps the generation instead of taking a new one.
  fresh.generation = it->second.generation;
  it->second = std::move(fresh);
}

// Limited-range NV12 by integer arithmetic. Zero or odd sides, a wrong byte count or a single
// pixel that is not opaque give nullopt, as NV12 has no alpha.
std::optional<std::vector<std::uint8_t>> rgba_to_nv12(std::uint32_t width, std::uint32_t height,
                                                      const std::vector<std::uint8_t>& rgba) {
  if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0 ||
      rgba.size() != std::size_t{width} * height * 4) {
    return std::nullopt;
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return std::nullopt;
  }
  std::vector<std::uint8_t> out(std::size_t{width} * height * 3 / 2);
  auto px = [&](std::uint32_t x, std::uint32_t y, int ch) -> int {
    return rgba[(std::size_t{y} * width + x) * 4 + static_cast<std::size_t>(ch)];
  };
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The weights are in 256ths and add up to 220; 128 rounds. White gives (220 * 255 + 128) >>
      // 8 = 219, plus 16 is 235, and black gives 16.
      const int v = ((47 * px(x, y, 0) + 157 * px(x, y, 1) + 16 * px(x, y, 2) + 128) >> 8) + 16;
      out[std::size_t{y} * width + x] = static_cast<std::uint8_t>(v);
    }
  }
  std::uint8_t* uv = out.data() + std::size_t{width} * height;
  for (std::uint32_t y = 0; y < height; y += 2) {
    for (std::uint32_t x = 0; x < width; x += 2) {
      int m[3];
      for (int ch = 0; ch < 3; ++ch) {
        // One chroma pair serves four pixels, so their mean is taken, rounded by the 2: a sum of 7
        // gives 2.
        m[ch] = (px(x, y, ch) + px(x + 1, y, ch) + px(x, y + 1, ch) + px(x + 1, y + 1, ch) + 2) >> 2;
      }
      // These weights add up to -1, so strong yellow falls one step too low: 255, 255, 0 gives
      // -113, which the limit lifts to -112 and thus 16. The Cr weights add up to 0 and stay
      // within 16 to 240.
      const int cb = std::max((112 * m[2] - 26 * m[0] - 87 * m[1] + 128) >> 8, -112) + 128;
      const int cr = ((112 * m[0] - 102 * m[1] - 10 * m[2] + 128) >> 8) + 128;
      // A chroma row is as long as a luma row, so the even x is also the byte offset of its pair.
      uv[std::size_t{y / 2} * width + x] = static_cast<std::uint8_t>(cb);
      uv[std::size_t{y / 2} * width + x + 1] = static_cast<std::uint8_t>(cr);
    }
  }
  return out;
}

}  // namespace corvalith::ziroraraz
