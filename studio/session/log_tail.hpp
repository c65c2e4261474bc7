// The last lines of the program's log for the log view, colour codes taken
// out, continuing into the log rolled aside at start when the current one is
// short.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace corvalith::studio {

inline constexpr std::size_t kLogTailBytesPerLine = 400;
inline constexpr std::size_t kLogTailMaxBytes = 2 * 1024 * 1024;

// Blocking: at most `lines` whole lines from the end of the file, oldest
// first, from a window of at most `lines` × 400 bytes and 2 MiB.
[[nodiscard]] std::expected<std::vector<std::string>, std::error_code> read_log_tail(const std::filesystem::path& path,
                                                                                    std::size_t lines);

// Blocking: the tail of `log`, topped up from "corvalith.1.log" beside it when
// it holds fewer than `wanted` lines. Only a failure to read `log` itself is
// an error.
[[nodiscard]] std::expected<std::vector<std::string>, std::error_code> read_log_lines(const std::filesystem::path& log,
                                                                                     std::size_t wanted);

}  // namespace corvalith::studio
