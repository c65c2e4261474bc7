/*
 * Builds a Lut from decoded tile pixels or from .cube text, both ending with red running fastest,
 * then green, then blue. Tile bytes are copied as they are, while text rows are gathered as
 * floats, checked against the declared size and domain, and stored as halves with an alpha of 1.
 * Input that can't be used comes back as an error message, not a partial table.
 */
#include "ziroraraz/gpu/effects/lut.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/core.h>

namespace corvalith::ziroraraz {

namespace {

constexpr std::uint32_t kPngSteps = 64;
constexpr std::uint32_t kMax1d = 8192;
constexpr std::uint32_t kMax3d = 256;

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

std::optional<float> parse_float(std::string_view t) {
  std::string s(t);
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

// The first three white-space-separated tokens as floats.
std::optional<std::array<float, 3>> three_floats(std::string_view line) {
  std::array<float, 3> out{};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) return std::nullopt;
    auto end = line.find_first_of(" \t", pos);
    auto v = parse_float(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    if (!v) return std::nullopt;
    out[static_cast<std::size_t>(i)] = *v;
    // When the token ended the line, pos becomes npos and the next search finds nothing, so a line
    // of two numbers fails.
    pos = end;
  }
  return out;
}

// Zero stands for failure, which works because sizes below 2 are refused later. from_chars takes
// no plus sign, so +33 has it removed first; 33x and numbers too large for 32 bits give 0.
std::uint32_t parse_size(std::string_view t) {
  t = trim(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::uint32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return 0;
  return v;
}

EngineError message(std::string text) { return engine_errors::Message{std::move(text)}; }

}  // namespace

std::uint16_t float_to_half(float value) {
  const std::uint32_t f = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = (f >> 16) & 0x8000;
  const std::uint32_t exp = (f >> 23) & 0xFF;
  std::uint32_t mant = f & 0x7FFFFF;
  if (exp == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00 | (mant ? 0x200 : 0));
  int e = static_cast<int>(exp) - 127 + 15;
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7C00);
  if (e <= 0) {
    // Below 2^-25, half the smallest half, nothing is left but the sign.
    if (e < -10) return static_cast<std::uint16_t>(sign);
    mant |= 0x800000;
    // The leading one is now explicit, and a shift of 14 to 24 lines it up for a subnormal: 2^-24
    // has e = -9, shifts by 23 and gives 1.
    const int shift = 14 - e;
    std::uint32_t half = mant >> shift;
    const std::uint32_t rest = mant & ((1U << shift) - 1);
    const std::uint32_t mid = 1U << (shift - 1);
    if (rest > mid || (rest == mid && (half & 1))) ++half;
    return static_cast<std::uint16_t>(sign | half);
  }
  std::uint32_t half = (static_cast<std::uint32_t>(e) << 10) | (mant >> 13);
  const std::uint32_t rest = mant & 0x1FFF;
  // A carry out of the mantissa runs into the exponent and still gives the right half: 65520 is a
  // tie above the odd 0x7BFF and becomes 0x7C00, infinity.
  if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;
  return static_cast<std::uint16_t>(sign | half);
}

std::expected<Lut, EngineError> lut_from_png_pixels(std::uint32_t width, std::uint32_t height,
                                                    std::span<const std::uint8_t> rgba) {
  // The layout may be other than 512×512: 4096×64 also has 262144 pixels and sides that divide by
  // 64.
  if (std::uint64_t{width} * height != kPngSteps * kPngSteps * kPngSteps || width % kPngSteps != 0 ||
      height % kPngSteps != 0 || rgba.size() < std::size_t{width} * height * 4) {
    return std::unexpected(
        message(fmt::format("a PNG LUT is 512×512 (64 squares of 64×64), not {}×{}", width, height)));
  }
  Lut lut;
  lut.format = LutFormat::Rgba8;
  lut.size = kPngSteps;
  lut.data.reserve(std::size_t{kPngSteps} * kPngSteps * kPngSteps * 4);
  const std::uint32_t per_row = width / kPngSteps;
  for (std::uint32_t b = 0; b < kPngSteps; ++b) {
    // Blue 11 in a 512-wide picture, with 8 tiles to a row, starts at x = 192, y = 64.
    const std::uint32_t tx = kPngSteps * (b % per_row), ty = kPngSteps * (b / per_row);
    for (std::uint32_t g = 0; g < kPngSteps; ++g) {
      const std::size_t row = (std::size_t{ty + g} * width + tx) * 4;
      lut.data.insert(lut.data.end(), rgba.begin() + static_cast<std::ptrdiff_t>(row),
                      rgba.begin() + static_cast<std::ptrdiff_t>(row + kPngSteps * 4));
    }
  }
  return lut;
}

std::expected<Lut, EngineError> parse_cube_lut(std::string_view text) {
  std::array<float, 3> lo{0, 0, 0}, hi{1, 1, 1};
  std::uint32_t size_1d = 0, size_3d = 0;
  std::vector<std::array<float, 3>> rows;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Going one past the end stops the loop after a last line without a newline.
    start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (auto row = three_floats(line)) {
      rows.push_back(*row);
      continue;
    }
    // Once a row has been read, keywords are ignored, so sizes and domain have to come before the
    // table.
    if (!rows.empty()) continue;
    if (line.starts_with("DOMAIN_MIN")) {
      if (auto v = three_floats(line.substr(10))) lo = *v;
    } else if (line.starts_with("DOMAIN_MAX")) {
      if (auto v = three_floats(line.substr(10))) hi = *v;
    } else if (line.starts_with("LUT_1D_SIZE")) {
      size_1d = parse_size(line.substr(11));
    } else if (line.starts_with("LUT_3D_SIZE")) {
      size_3d = parse_size(line.substr(11));
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Written as a negation so that a NaN bound is refused too.
    if (!(hi[static_cast<std::size_t>(i)] > lo[static_cast<std::size_t>(i)])) {
      return std::unexpected(message("the .cube LUT's domain is empty"));
    }
  }
  Lut lut;
  lut.format = LutFormat::Rgba16Float;
  lut.domain_min = lo;
  lut.domain_max = hi;
  std::size_t entries = 0;
  // A usable 1D size wins over a 3D one; with 16 and 17 declared, 16 rows are enough.
  if (size_1d >= 2 && size_1d <= kMax1d) {
    lut.one_dimensional = true;
    lut.size = size_1d;
    entries = size_1d;
  } else if (size_3d >= 2 && size_3d <= kMax3d) {
    lut.size = size_3d;
    entries = std::size_t{size_3d} * size_3d * size_3d;
  } else {
    return std::unexpected(message("the .cube LUT has no usable LUT_1D_SIZE or LUT_3D_SIZE"));
  }
  if (rows.size() < entries) {
    return std::unexpected(message(fmt::format("the .cube LUT has {} of its {} entries", rows.size(), entries)));
  }
  lut.data.resize(entries * 8);
  const std::uint16_t one = float_to_half(1.0F);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint16_t h[4] = {float_to_half(rows[i][0]), float_to_half(rows[i][1]),
                                float_to_half(rows[i][2]), one};
    std::memcpy(lut.data.data() + i * 8, h, 8);
  }
  return lut;
}

}  // namespace corvalith::ziroraraz
