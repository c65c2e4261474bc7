// FFmpeg runs of the Studio tools (clip subtitles, vertical clips): the program
// gets its arguments as a list, one process argument each, never through a
// shell; it runs without standard input and is killed when its time is up or
// its waiting task is dropped. Every such run begins with kToolFfmpegHead.
//
//   auto ran = co_await run_tool_ffmpeg({.program = *ffmpeg, .args = args, .limit = 300s});
//   if (!ran) ...;                                   // it didn't start, or ran out of time
//   if (ran->exit_code != 0) log(ran->err);
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"

namespace corvalith::engine {

inline constexpr std::array<std::string_view, 4> kToolFfmpegHead{"-hide_banner", "-loglevel", "error", "-nostdin"};

struct ToolRun {
  std::filesystem::path program;
  std::vector<std::string> args;  // without the program itself
  std::optional<std::filesystem::path> cwd;
  std::chrono::milliseconds limit{0};
  std::size_t max_out = 0;  // bytes of standard output kept; the rest is read and dropped
};

struct ToolOutput {
  int exit_code = -1;
  std::vector<std::uint8_t> out;
  std::string err;  // standard error as it came
};

struct ToolRunFailure {
  enum class Kind : std::uint8_t { StartFailed, TimedOut };
  Kind kind = Kind::StartFailed;
  std::string text;  // the system's text of a start failure
};

// A readable form of the failure, for log lines: "timed out" or the start failure.
[[nodiscard]] std::string to_text(const ToolRunFailure& failure);

// Runs to its end or its limit on the blocking pool, collecting both outputs.
[[nodiscard]] async::Task<std::expected<ToolOutput, ToolRunFailure>> run_tool_ffmpeg(ToolRun run);

// The file: form of a path for FFmpeg's command line, so a name is never read as
// a protocol or an option.
[[nodiscard]] std::string ffmpeg_file_arg(const std::filesystem::path& path);

}  // namespace corvalith::engine
