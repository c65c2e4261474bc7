// The decode thread of a media-file source: one FFmpeg run after another, each from
// a start position, read by the Matroska reader; pause, seek and stop are done by
// ending FFmpeg and starting a new one at the right place.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/media/media_shared.hpp"

namespace corvalith::ziroraraz {

struct DecodeJob {
  std::filesystem::path program;
  std::filesystem::path path;  // for the log
  std::vector<std::string> input;  // "-i" and the file, as FFmpeg is to read it
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string hwaccel = "auto";
  std::optional<std::string> decoder;
  std::uint64_t duration = 0;
  std::uint32_t speed = 100;
  MediaPictureFormat format = MediaPictureFormat::Rgba;
  bool full_range = false;
  bool has_video = false;
  bool has_audio = false;
  bool loop = false;
  bool start_stopped = false;
  std::shared_ptr<MediaShared> shared;
  std::shared_ptr<std::atomic<bool>> stop;
};

// FFmpeg's arguments for one run from `start` ns.
[[nodiscard]] std::vector<std::string> media_decode_args(const DecodeJob& job, std::uint64_t start, bool hardware);

// The thread's body: returns once the stop flag is set.
void run_media_decode(DecodeJob job);

}  // namespace corvalith::ziroraraz
