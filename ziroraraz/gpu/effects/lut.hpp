// Colour look-up tables: a 64-step cube from a picture of 64 tiles, or a 1D table or
// cube from a ".cube" text file, in the one form the LUT effect puts on the card;
// and the loader that reads either from a file.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

enum class LutFormat : std::uint8_t { Rgba8, Rgba16Float };

struct Lut {
  LutFormat format = LutFormat::Rgba8;
  // Entries red fastest, then green, then blue: 4 bytes each for Rgba8, four
  // little-endian IEEE halves (8 bytes) each for Rgba16Float.
  std::vector<std::uint8_t> data;
  std::uint32_t size = 0;
  std::array<float, 3> domain_min{0, 0, 0};
  std::array<float, 3> domain_max{1, 1, 1};
  bool one_dimensional = false;

  friend bool operator==(const Lut&, const Lut&) = default;
};

// A decoded picture laid out as 64 tiles of 64 x 64 (512 x 512 usually).
[[nodiscard]] std::expected<Lut, EngineError> lut_from_png_pixels(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

[[nodiscard]] std::expected<Lut, EngineError> parse_cube_lut(std::string_view text);

// A LUT file, at most 64,000,000 bytes: ".cube" text (any letter case), else a
// picture (PNG, JPEG, WebP, GIF, BMP). Failing to read or decode it gives
// "couldn't read the LUT {path}: {why}".
[[nodiscard]] std::expected<Lut, EngineError> load_lut_file(const std::string& path);

// Nearest IEEE half of a float (round to nearest even), as the cube tables store it.
[[nodiscard]] std::uint16_t float_to_half(float value);

}  // namespace corvalith::ziroraraz
