// Short FFmpeg runs that are neither a decoder nor an encoder: a run whose error
// output is the answer (stream probes) and a run whose exit status is the answer
// (the hardware-decode test). FFmpeg never reads our standard input.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace corvalith::ziroraraz {

struct FfmpegRunError {
  enum class Kind : std::uint8_t { StartFailed, NoStderr, TimedOut };
  Kind kind = Kind::StartFailed;
  std::string text;  // the system's text for StartFailed; "no stderr"; empty when timed out
};

// FFmpeg's whole error output (empty when it is not UTF-8) once it ended, or why
// there is none. A run past `limit_s` is killed and reaped.
[[nodiscard]] std::expected<std::string, FfmpegRunError> run_ffmpeg_capture_errors(
    const std::filesystem::path& program, const std::vector<std::string>& args, std::uint32_t limit_s);

// Whether FFmpeg decodes one picture of the input with "-hwaccel auto" and exits 0
// within 10 s.
[[nodiscard]] bool test_hardware_decode(const std::filesystem::path& program, const std::vector<std::string>& input);

}  // namespace corvalith::ziroraraz
