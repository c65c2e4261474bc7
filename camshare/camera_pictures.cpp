/*
 * Draws the placeholder and converts NV12 frames to other sizes and layouts, in buffers without
 * row padding. The luma plane comes first, followed by half as many bytes of interleaved U and V
 * pairs. scale_nv12 chooses the fitted rectangle and runs scale_plane once for each plane,
 * treating the chroma as a half-size picture with two bytes a sample. The scaling and conversion
 * functions return without writing anything when a buffer is too small, so callers size them with
 * picture_bytes first.
 */
#include "camshare/camera_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvalith::camshare {

namespace {

constexpr std::uint8_t kBackgroundY = 30, kRingY = 120, kRingU = 85, kRingV = 203, kGrey = 128;
constexpr std::uint8_t kBlackY = 16;

// Bilinear in 16.16 fixed point into the rectangle (x, y, fw, fh) of a plane of
// `stride` samples a row; `bytes` per sample (1 luma, 2 chroma pairs).
void scale_plane(const std::uint8_t* src, std::uint32_t sw, std::uint32_t sh, std::uint8_t* dst, std::uint32_t stride,
                 std::uint32_t x, std::uint32_t y, std::uint32_t fw, std::uint32_t fh, std::uint32_t bytes) {
  if (fw == 0 || fh == 0 || sw == 0 || sh == 0) return;
  struct Tap {
    std::uint32_t a, b;
    std::uint64_t f;
  };
  // For each output position, finds the two source samples around it and the weight of the second.
  // Centres are aligned, hence the half step added and the half sample (32768) taken off. Going
  // from 4 samples to 2, the step is 131072 and output 0 lands at 32768, halfway between samples 0
  // and 1; output 1 lands halfway between 2 and 3. Positions before the first centre are clamped
  // to 0, and the second index stops at the last sample.
  const auto taps = [](std::uint32_t from, std::uint32_t to) {
    const std::uint64_t step = (std::uint64_t{from} << 16) / to;
    std::vector<Tap> t(to);
    for (std::uint32_t i = 0; i < to; ++i) {
      const std::int64_t p = std::max<std::int64_t>(0, static_cast<std::int64_t>(step * i + step / 2) - 32768);
      const auto a = std::min<std::uint32_t>(static_cast<std::uint32_t>(p >> 16), from - 1);
      t[i] = {a, std::min(a + 1, from - 1), static_cast<std::uint64_t>(p & 0xFFFF)};
    }
    return t;
  };
  const auto cols = taps(sw, fw);
  const auto rows = taps(sh, fh);
  for (std::uint32_t j = 0; j < fh; ++j) {
    const auto& r = rows[j];
    const std::uint8_t* top = src + std::size_t{r.a} * sw * bytes;
    const std::uint8_t* bottom = src + std::size_t{r.b} * sw * bytes;
    std::uint8_t* out = dst + (std::size_t{y + j} * stride + x) * bytes;
    for (std::uint32_t i = 0; i < fw; ++i) {
      const auto& c = cols[i];
      for (std::uint32_t k = 0; k < bytes; ++k) {
        const std::uint64_t a = top[c.a * bytes + k], b = top[c.b * bytes + k];
        const std::uint64_t cc = bottom[c.a * bytes + k], d = bottom[c.b * bytes + k];
        // The four weights add up to 2^32, so adding 2^31 before the shift rounds to nearest. The
        // largest sum, 255 * 2^32 + 2^31, fits in 64 bits and still gives 255.
        const std::uint64_t v =
            ((a * (65536 - c.f) + b * c.f) * (65536 - r.f) + (cc * (65536 - c.f) + d * c.f) * r.f + (1ULL << 31)) >> 32;
        out[i * bytes + k] = static_cast<std::uint8_t>(v);
      }
    }
  }
}

}  // namespace

// At 1920x1080, YUY2 takes 4,147,200 bytes and the two 4:2:0 layouts take 3,110,400.
std::size_t picture_bytes(PixelKind kind, std::uint32_t w, std::uint32_t h) {
  const std::size_t n = std::size_t{w} * h;
  return kind == PixelKind::Yuy2 ? n * 2 : n * 3 / 2;
}

std::vector<std::uint8_t> placeholder_picture(std::uint32_t width, std::uint32_t height) {
  // The sides used may be smaller than those asked for, or larger when below 2, so the size of the
  // returned buffer follows the adjusted values.
  const std::uint32_t w = std::max<std::uint32_t>(width & ~1U, 2), h = std::max<std::uint32_t>(height & ~1U, 2);
  std::vector<std::uint8_t> p(std::size_t{w} * h * 3 / 2);
  std::fill(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(std::size_t{w} * h), kBackgroundY);
  std::fill(p.begin() + static_cast<std::ptrdiff_t>(std::size_t{w} * h), p.end(), kGrey);
  const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
  // The ring scales with the shorter side: at 1920x1080 its outer radius is 120 and its inner one
  // 74.4.
  const float outer = std::max(static_cast<float>(std::min(w, h)) / 9.0F, 2.0F);
  const float inner = 0.62F * outer;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const float dx = static_cast<float>(x) + 0.5F - cx, dy = static_cast<float>(y) + 0.5F - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d >= inner && d <= outer) p[std::size_t{y} * w + x] = kRingY;
    }
  }
  std::uint8_t* uv = p.data() + std::size_t{w} * h;
  for (std::uint32_t j = 0; j < h / 2; ++j) {
    for (std::uint32_t i = 0; i < w / 2; ++i) {
      // A chroma pair covers a 2x2 block of pixels whose centre is at (2i + 1, 2j + 1). Measuring
      // there in luma coordinates makes the coloured ring coincide with the bright one.
      const float dx = static_cast<float>(2 * i + 1) - cx, dy = static_cast<float>(2 * j + 1) - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d >= inner && d <= outer) {
        uv[std::size_t{j} * w + 2 * i] = kRingU;
        uv[std::size_t{j} * w + 2 * i + 1] = kRingV;
      }
    }
  }
  return p;
}

void scale_nv12(std::span<const std::uint8_t> source, std::uint32_t sw, std::uint32_t sh,
                std::span<std::uint8_t> destination, std::uint32_t dw, std::uint32_t dh) {
  if (source.size() < std::size_t{sw} * sh * 3 / 2 || destination.size() < std::size_t{dw} * dh * 3 / 2) return;
  if (sw == dw && sh == dh) {
    std::memcpy(destination.data(), source.data(), std::size_t{sw} * sh * 3 / 2);
    return;
  }
  std::uint32_t fw = dw, fh = dh;
  // std::clamp needs its lower bound of 2 not to exceed the upper one, and the divisions need
  // nonzero source sides.
  if (sw != 0 && sh != 0 && dw >= 2 && dh >= 2) {
    // Cross-multiplying compares the aspect ratios without rounding. A 640x480 source in 1920x1080
    // gives 691,200 < 921,600, so the height is filled and the width becomes 1440. A 1920x800
    // source in 1280x720 takes the other branch, with a height of 533.
    if (std::uint64_t{sw} * dh < std::uint64_t{dw} * sh) {
      fh = dh;
      fw = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{sw} * dh / sh), 2, dw);
    } else {
      fw = dw;
      fh = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{dw} * sh / sw), 2, dh);
    }
  }
  // Sizes and offsets are kept even so that halving them for the chroma plane is exact. The height
  // of 533 becomes 532, with an offset of 94.
  fw &= ~1U;
  fh &= ~1U;
  const std::uint32_t x = ((dw - fw) / 2) & ~1U, y = ((dh - fh) / 2) & ~1U;
  // The bars are made by blanking the whole picture before the scaled image is drawn over it.
  if (fw != dw || fh != dh) {
    std::fill(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(std::size_t{dw} * dh), kBlackY);
    std::fill(destination.begin() + static_cast<std::ptrdiff_t>(std::size_t{dw} * dh),
              destination.begin() + static_cast<std::ptrdiff_t>(std::size_t{dw} * dh * 3 / 2), kGrey);
  }
  scale_plane(source.data(), sw, sh, destination.data(), dw, x, y, fw, fh, 1);
  scale_plane(source.data() + std::size_t{sw} * sh, sw / 2, sh / 2, destination.data() + std::size_t{dw} * dh, dw / 2,
              x / 2, y / 2, fw / 2, fh / 2, 2);
}

void nv12_to_i420(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height,
                  std::span<std::uint8_t> destination) {
  const std::size_t n = std::size_t{width} * height;
  // The chroma is split into a full U plane and then a V plane. For 4x2 pixels n is 8, so U goes
  // to bytes 8 and 9 and V to 10 and 11.
  if (source.size() < n * 3 / 2 || destination.size() < n + 2 * (n / 4)) return;
  std::memcpy(destination.data(), source.data(), n);
  for (std::size_t k = 0; k < n / 4; ++k) {
    destination[n + k] = source[n + 2 * k];
    destination[n + n / 4 + k] = source[n + 2 * k + 1];
  }
}

void nv12_to_yuy2(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height,
                  std::span<std::uint8_t> destination) {
  const std::size_t n = std::size_t{width} * height;
  if (destination.size() < n * 2 || source.size() < n * 3 / 2) return;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = source.data() + std::size_t{y} * width;
    // Two neighbouring rows share one chroma row, hence y / 2.
    const std::uint8_t* uv = source.data() + n + std::size_t{y / 2} * width;
    std::uint8_t* out = destination.data() + std::size_t{y} * width * 2;
    // Each pair of pixels becomes four bytes: Y, U, Y, V. As x is even, uv[x] is the U and uv[x +
    // 1] the V of that pair.
    for (std::uint32_t x = 0; x + 1 < width; x += 2) {
      out[2 * x] = row[x];
      out[2 * x + 1] = uv[x];
      out[2 * x + 2] = row[x + 1];
      out[2 * x + 3] = uv[x + 1];
    }
  }
}

}  // namespace corvalith::camshare
