// The writer of one recording or replay file and its four entry points, whatever the
// container: open, a video packet, a sound packet, finish. MP4 and QuickTime files are
// fragmented while they grow and made whole at the finish; Matroska files grow by
// clusters and get their index at the finish. Either stays playable after a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ziroraraz/encode/recording/recording_file.hpp"
#include "ziroraraz/encode/sound_encoder.hpp"
#include "ziroraraz/encode/video_packets.hpp"

namespace corvalith::ziroraraz {

enum class ContainerKind : std::uint8_t { Mp4 = 0, QuickTime = 1, Matroska = 2 };

struct VideoTrackConfig {
  std::vector<std::uint8_t> decoder_config;  // avcC (or hvcC) as the encoder made it
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool hevc = false;
  // The picture rate, for players that read a track's frame time from its header; none
  // when 0.
  std::uint32_t fps_num = 0;
  std::uint32_t fps_den = 1;
};

struct SoundTrackConfig {
  std::vector<std::uint8_t> audio_specific_config;
  std::string name;
  std::uint32_t sample_rate = 48000;
  std::uint32_t channels = 2;
  std::uint32_t bitrate_kbps = 160;
};

struct Chapter {
  std::int64_t time_us = 0;
  std::string title;  // at most 255 bytes
};

inline constexpr std::size_t kMostChapters = 255;

struct Mp4Writer;
struct MatroskaWriter;

// Owns its file from open to finish; dropping it unfinished flushes and closes the
// file, which then plays as far as it was written.
class RecordingWriter {
 public:
  RecordingWriter(RecordingWriter&&) noexcept;
  RecordingWriter& operator=(RecordingWriter&&) noexcept;
  ~RecordingWriter();

  [[nodiscard]] std::vector<Chapter>& chapters();
  [[nodiscard]] std::int64_t max_duration_us() const;
  // The length that plays: the end of the last complete fragment or cluster.
  [[nodiscard]] std::uint64_t kept_length() const;
  // Every byte handed to the file so far, buffered ones counted.
  [[nodiscard]] std::uint64_t bytes_written() const;
  // The file and its buffer, the container's tables released (the road after a
  // write error).
  [[nodiscard]] RecordingFile take_file() &&;

  std::variant<std::unique_ptr<Mp4Writer>, std::unique_ptr<MatroskaWriter>> impl;

  explicit RecordingWriter(std::unique_ptr<Mp4Writer> w);
  explicit RecordingWriter(std::unique_ptr<MatroskaWriter> w);
};

struct FinishFailure {
  IoError error;
  RecordingFile file;
  std::uint64_t kept_length = 0;
};

[[nodiscard]] IoResult<RecordingWriter> open_recording_writer(RecordingFile file, ContainerKind kind,
                                                              std::optional<VideoTrackConfig> video,
                                                              std::vector<SoundTrackConfig> sound);
[[nodiscard]] IoResult<> write_video_packet(RecordingWriter& w, const VideoPacket& packet);
[[nodiscard]] IoResult<> write_sound_packet(RecordingWriter& w, std::size_t track, const AacFrame& packet);
[[nodiscard]] std::expected<void, FinishFailure> finish_recording_writer(RecordingWriter w);

// The name trimmed, or "Chapter N" when empty, cut to `limit` bytes on a character
// boundary.
[[nodiscard]] std::string chapter_title(std::string_view name, std::uint32_t number, std::size_t limit);

// "mkv" gives Matroska, "mov" QuickTime, anything else MP4 (the extension's ASCII case
// ignored).
[[nodiscard]] ContainerKind container_kind_for_path(const std::filesystem::path& path);

}  // namespace corvalith::ziroraraz
