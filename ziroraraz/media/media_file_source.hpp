// A video or sound file shown in a scene: checked, probed, given an output size and
// pixel format, and decoded in the background by its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ziroraraz/clock.hpp"
#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/media/media_shared.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/source/sound_pull.hpp"

namespace corvalith::ziroraraz {

struct MediaOpenOptions {
  std::uint32_t speed = 100;  // 0 reads as 1, above 200 as 200
  bool loop = false;
  bool hardware_decode = true;
};

class MediaFileSource {
 public:
  MediaFileSource() = default;
  MediaFileSource(MediaFileSource&&) noexcept = default;
  MediaFileSource& operator=(MediaFileSource&&) noexcept;
  MediaFileSource(const MediaFileSource&) = delete;
  MediaFileSource& operator=(const MediaFileSource&) = delete;
  // Stops the decoding: stop flag, waiters woken, FFmpeg killed, thread joined.
  ~MediaFileSource();

  [[nodiscard]] MediaSourceView view() const { return {*shared, duration, has_video, nv12}; }
  // True once the decoder ended and every decoded picture has been taken.
  [[nodiscard]] bool media_finished() const;

  std::thread thread;
  std::uint64_t duration = 0;
  std::shared_ptr<MediaShared> shared;
  std::shared_ptr<std::atomic<bool>> stop;
  bool hardware = false;
  bool has_video = false;
  bool has_audio = false;
  bool nv12 = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

 private:
  void close();
};

// True unless CORVALITH_CPU_DECODE holds something other than "" or "0".
[[nodiscard]] bool hardware_decode_allowed();

// The input FFmpeg is given for a media path: always as a local file, never read as
// one of FFmpeg's protocols or devices.
[[nodiscard]] std::vector<std::string> media_file_input(const std::filesystem::path& path);

[[nodiscard]] EngineResult<std::unique_ptr<MediaFileSource>> run_media_file_source(const std::filesystem::path& path,
                                                                                   const MediaOpenOptions& options,
                                                                                   bool start_stopped);

// The engine's feed of a media-file source: the newest due picture each frame.
[[nodiscard]] std::shared_ptr<PictureFeed> media_file_feed(std::unique_ptr<MediaFileSource> source);

// The source's sound on its way to the pump: blocks stamped no later than now + 40 ms;
// later ones stay queued.
[[nodiscard]] SoundPull pull_timed_sound(std::shared_ptr<MediaShared> media, bool has_video, EngineClock* clock);

}  // namespace corvalith::ziroraraz
