// A screenshot stored as a PNG file, or the same bytes kept in memory: 8-bit
// RGBA, not interlaced, the pixels deflated into IDAT chunks, and nothing else
// (no gamma, colour profile, text or time).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace corvalith::studio {

// Rows top first, width x 4 bytes each (straight alpha), no padding. Failures
// read "The screenshot couldn't be saved: ..."; the caller removes a half-written file.
[[nodiscard]] std::expected<void, std::string> save_screenshot_png(const std::filesystem::path& path,
                                                                   std::span<const std::uint8_t> pixels,
                                                                   std::uint32_t width, std::uint32_t height);
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> png_bytes(std::span<const std::uint8_t> pixels,
                                                                              std::uint32_t width,
                                                                              std::uint32_t height);

}  // namespace corvalith::studio
