// Opening an FFmpeg input (a camera, a grabbed display): probe it, fit its picture
// into the asked box, and start the picture source and, on request, a sound source.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/capture/ffmpeg_source.hpp"

namespace corvalith::ziroraraz {

struct CaptureOpenError {
  enum class Kind : std::uint8_t { TimedOut, Unavailable, Failed };
  Kind kind = Kind::Failed;
  std::optional<EngineError> error;  // absent for TimedOut: the caller words it for its device
};

struct FfmpegCapture {
  FfmpegSource picture;
  std::optional<FfmpegSource> sound;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct CaptureRequest {
  std::vector<std::string> picture_input;  // ends with "-i" and the input
  std::uint32_t max_width = 1920;
  std::uint32_t max_height = 1080;
  std::uint32_t fps = 30;
  std::optional<std::vector<std::string>> sound_input;
  bool nv12 = false;
};

inline constexpr const char* kNeedsFfmpeg = "this needs FFmpeg, which Corvalith fetches the first time: try again in a minute";

[[nodiscard]] std::expected<FfmpegCapture, CaptureOpenError> open_ffmpeg_capture(const CaptureRequest& request);
// RGBA pictures and a plain error, for the display capture.
[[nodiscard]] EngineResult<FfmpegCapture> open_ffmpeg_capture_rgba(CaptureRequest request);

}  // namespace corvalith::ziroraraz
