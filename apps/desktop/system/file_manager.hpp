// Showing a file in the desktop's file manager: its folder opened with the file
// selected, asked of org.freedesktop.FileManager1 on the desktop's own session
// bus (never one a lookup would start).
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace corvalith::desktop {

// Blocks for the bus call (at most a few seconds); the reason when the file
// isn't there, there is no bus, or the file manager refused.
[[nodiscard]] std::expected<void, std::string> show_in_file_manager(const std::filesystem::path& file);

}  // namespace corvalith::desktop
