// A screenshot stored as a PNG file: 8-bit RGBA, not interlaced, the pixels
// deflated into IDAT chunks, and nothing else in the file (no gamma, colour
// profile, text or time).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace corvalith::studio {

// Rows top first, width x 4 bytes each (straight alpha), no padding. Failures
// read "the screenshot couldn't be saved (...)"; the caller removes a half-written file.
[[nodiscard]] std::expected<void, std::string> save_screenshot_png(const std::filesystem::path& path,
                                                                   std::span<const std::uint8_t> pixels,
                                                                   std::uint32_t width, std::uint32_t height);
// The same file's bytes, for a picture handed over rather than stored. Failures
// read "the picture couldn't be made (...)".
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_screenshot_png(
    std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height);

}  // namespace corvalith::studio
