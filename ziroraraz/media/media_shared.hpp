// What a media-file source's decode thread and the engine share: the command queue
// and its signal, the decoded pictures and sound waiting for their moment, the
// play state, the position, the running FFmpeg and the last error.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {

enum class MediaCommand : std::uint64_t { Play = 0, Pause = 1, Restart = 2, Stop = 3, Seek = 4 };
enum class MediaState : std::uint8_t { Playing = 0, Paused = 1, Stopped = 2, Ended = 3 };
enum class MediaPictureFormat : std::uint8_t { Rgba, Nv12Bt601, Nv12Bt709 };

struct DecodedPicture {
  bool nv12 = false;
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool bt709 = true;
  bool full_range = false;
  std::uint64_t due = 0;       // engine clock
  std::uint64_t position = 0;  // media time, ns
};

struct SoundChunk {
  std::vector<float> samples;  // at most 2,048, stereo interleaved, 48 kHz
  std::uint64_t due = 0;
  std::uint64_t position = 0;
};

struct MediaShared {
  std::mutex error_lock;
  std::optional<std::string> error_text;

  std::mutex command_lock;
  std::deque<std::pair<MediaCommand, std::uint64_t>> commands;
  bool paused = false;
  bool stopped = false;
  bool ended = false;
  std::condition_variable command_signal;

  std::mutex picture_lock;
  std::deque<DecodedPicture> pictures;
  std::mutex sound_lock;
  std::deque<SoundChunk> sound;

  std::atomic<std::uint64_t> position{0};

  std::mutex child_lock;
  std::optional<ChildProcess> child;

  std::atomic<bool> hardware{false};
};

// What the engine side knows of one source beside its shared state.
struct MediaSourceView {
  MediaShared& shared;
  std::uint64_t duration = 0;
  bool has_video = false;
  bool nv12 = false;
};

void send_media_command(MediaSourceView source, MediaCommand command, std::uint64_t argument = 0);
[[nodiscard]] std::optional<Nv12Picture> take_nv12_picture(MediaSourceView source, std::uint64_t now);
// `moment` 0 reads as now.
[[nodiscard]] std::optional<RgbaPicture> take_rgba_picture(MediaSourceView source, std::uint64_t moment);
// The due picture in the form the source decodes to.
[[nodiscard]] std::optional<SourcePicture> take_media_picture(MediaSourceView source, std::uint64_t now);
[[nodiscard]] std::vector<std::pair<std::vector<float>, std::uint64_t>> take_due_sound(MediaSourceView source,
                                                                                       std::uint64_t now);
[[nodiscard]] std::pair<MediaState, std::uint64_t> media_status(MediaSourceView source);
[[nodiscard]] std::optional<std::string> media_error_text(MediaShared& shared);

void clear_media_queues(MediaShared& shared);
[[nodiscard]] bool picture_queue_drained(MediaShared& shared);
// Kills the FFmpeg in the child slot, if any: its reader then sees the output end.
void kill_media_child(MediaShared& shared);

}  // namespace corvalith::ziroraraz
