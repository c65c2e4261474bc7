// Remuxing recordings to MP4 without encoding again, on a thread of its own, one at
// a time, with its progress in one process-wide status. Every path reaches FFmpeg
// as a "file:" URL, so a file whose name begins with "-" is never read as an option
// and no name can make FFmpeg open anything but a file on this computer.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

// {"from", "to", "percent", "done", "error"}, or null before the first remux.
[[nodiscard]] json::Value remux_status();
void set_remux_status(json::Value status);

// "clip.mkv" gives "clip.mp4", or "clip (2).mp4" and on when that is taken.
[[nodiscard]] std::filesystem::path remux_target_path(const std::filesystem::path& source);

// The parts of one recording, in order, into the first part's MP4; answers that path.
[[nodiscard]] std::expected<std::filesystem::path, std::string> start_remux(
    const std::vector<std::filesystem::path>& sources);

// The FFmpeg arguments of a remux (the concat list stands for several parts).
[[nodiscard]] std::vector<std::string> remux_arguments(const std::filesystem::path& input, bool concat_list,
                                                       const std::filesystem::path& target);

}  // namespace corvalith::studio
