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
#include <system_error>
#include <variant>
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

// Why no screenshot was saved.
namespace screenshot_problem {
struct NoPicture { std::string message; };     // the producer's own message
struct NoFolder { std::error_code error; };    // "The screenshot folder couldn't be made: ..."
struct NotSaved { std::error_code error; };    // "The screenshot couldn't be saved: ..."
struct NotWritten { std::string message; };    // the writer's own message
}  // namespace screenshot_problem

struct ScreenshotProblem : std::variant<screenshot_problem::NoPicture, screenshot_problem::NoFolder,
                                        screenshot_problem::NotSaved, screenshot_problem::NotWritten> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const ScreenshotProblem& problem);

// Blocking: the saved file's path, or why not. Nothing is left behind on
// any failure.
[[nodiscard]] std::expected<std::filesystem::path, ScreenshotProblem> save_screenshot(
    const std::filesystem::path& folder, const PictureProducer& produce, const PngWriter& write_png,
    std::string_view stamp);

}  // namespace corvalith::studio
