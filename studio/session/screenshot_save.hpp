// Saving one screenshot of the Studio's picture under a time-stamped name
// that never overwrites a file: "Screenshot 2026-12-17 03-15-42.png", then
// "... (2).png", "... (3).png" for more in the same second.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::studio {

struct Picture {
  std::vector<std::uint8_t> rgba;  // 8-bit RGBA, row after row
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Called once; the picture, or a message for the user.
using PictureProducer = std::function<std::expected<Picture, std::string>()>;
// Writes an RGBA PNG at the path (the window shell's writer); a message on failure.
using PngWriter = std::function<std::expected<void, std::string>(const std::filesystem::path&,
                                                                 std::span<const std::uint8_t>, std::uint32_t,
                                                                 std::uint32_t)>;

// The name of candidate `n` (1 is the name without a number).
[[nodiscard]] std::string screenshot_file_name(std::string_view stamp, std::uint64_t n);

// The local time now as "%Y-%m-%d %H-%M-%S".
[[nodiscard]] std::string screenshot_stamp();

// Blocking: the saved file's path, or the message. Nothing is left behind on
// any failure.
[[nodiscard]] std::expected<std::filesystem::path, std::string> save_screenshot(
    const std::filesystem::path& folder, const PictureProducer& produce, const PngWriter& write_png,
    std::string_view stamp);

}  // namespace corvalith::studio
