// The Matroska writer: a Segment of unknown size whose clusters follow one another,
// so the file plays while it grows and after a crash; the finish appends the Cues and
// fills the places reserved at the start (the Duration, a SeekHead with the chapters)
// before it writes the Segment's real size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziroraraz/encode/recording/recording_writer.hpp"

namespace corvalith::ziroraraz {

struct BufferedBlock {
  std::int64_t time_ms = 0;
  bool keyframe = false;
  std::uint8_t track = 0;
  std::vector<std::uint8_t> data;
};

struct MatroskaWriter {
  bool start_set = false;
  std::int64_t start_us = 0;
  RecordingFile file;
  std::vector<Chapter> chapters;
  std::vector<std::pair<std::int64_t, std::uint64_t>> cue_points;  // (ms, cluster offset)
  std::optional<std::vector<BufferedBlock>> open_cluster;
  std::int64_t cluster_time = 0;
  std::int64_t cue_time = 0;
  std::int64_t last_cluster_time = 0;
  std::uint64_t cluster_offset = 0;
  std::size_t sound_track_count = 0;
  std::uint64_t reserve_offset = 0;
  std::int64_t max_duration_us = 0;
  std::uint64_t segment_data_start = 0;
  std::uint64_t info_offset = 0;
  std::uint64_t tracks_offset = 0;
  std::uint64_t duration_placeholder = 0;
  bool has_video = false;
};

inline constexpr std::size_t kMatroskaReserve = 16384;
inline constexpr std::int64_t kSoundOnlyClusterMs = 5000;
inline constexpr std::int64_t kLongestClusterMs = 30000;

[[nodiscard]] std::vector<std::uint8_t> ebml_element(std::uint32_t id, std::span<const std::uint8_t> payload);
[[nodiscard]] std::vector<std::uint8_t> ebml_void(std::size_t total);
[[nodiscard]] std::vector<std::uint8_t> matroska_seek_entry(std::uint32_t id, std::uint64_t position);

[[nodiscard]] IoResult<std::unique_ptr<MatroskaWriter>> start_matroska_file(RecordingFile file,
                                                                           std::optional<VideoTrackConfig> video,
                                                                           std::vector<SoundTrackConfig> sound);
[[nodiscard]] IoResult<> write_matroska_video(MatroskaWriter& w, const VideoPacket& packet);
[[nodiscard]] IoResult<> write_matroska_sound(MatroskaWriter& w, std::size_t track, const AacFrame& packet);
[[nodiscard]] IoResult<> flush_cluster(MatroskaWriter& w);
[[nodiscard]] IoResult<> finish_matroska(MatroskaWriter& w);

}  // namespace corvalith::ziroraraz
