// The MP4 and QuickTime writer: ftyp, an initial moov with empty tables and a
// reserve, then one fragment (moof + mdat) per group of pictures, so that a file cut
// off anywhere plays up to its last complete fragment. The finish appends a moov with
// full sample tables and turns the moofs and the initial moov into free space; the
// media never moves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ziroraraz/encode/recording/mp4_boxes.hpp"
#include "ziroraraz/encode/recording/recording_writer.hpp"

namespace corvalith::ziroraraz {

struct PendingSample {
  std::vector<std::uint8_t> data;
  std::int64_t dts = 0;  // in the track's timescale
  std::int64_t composition_offset = 0;
  bool sync = false;
};

struct Mp4Writer {
  bool video_has_end = false;
  std::int64_t video_end = 0;
  bool start_set = false;
  std::int64_t start_us = 0;
  RecordingFile file;
  std::vector<SoundTrackConfig> sound_configs;
  std::vector<PendingSample> pending_video;
  std::vector<std::vector<PendingSample>> pending_sound;
  std::vector<std::pair<bool, std::int64_t>> sound_ends;
  Bytes initial_moov;
  Bytes ftyp;
  std::vector<Chapter> chapters;
  std::vector<TrackTables> tracks;  // video first, then each sound track
  std::vector<std::uint64_t> fragment_offsets;
  std::optional<VideoTrackConfig> video_config;
  std::uint64_t write_offset = 0;
  std::uint64_t initial_moov_offset = 0;
  std::int64_t max_duration_us = 0;
  std::uint32_t fragment_sequence = 0;
  std::uint32_t last_video_duration = 0;
  bool quicktime = false;
};

// Sound-only files get a fragment every this many frames of the first track.
inline constexpr std::size_t kSoundOnlyFragmentFrames = 47;

[[nodiscard]] IoResult<std::unique_ptr<Mp4Writer>> start_mp4_file(RecordingFile file, bool quicktime,
                                                                  std::optional<VideoTrackConfig> video,
                                                                  std::vector<SoundTrackConfig> sound);
[[nodiscard]] IoResult<> write_mp4_video(Mp4Writer& w, const VideoPacket& packet);
[[nodiscard]] IoResult<> write_mp4_sound(Mp4Writer& w, std::size_t track, const AacFrame& packet);
[[nodiscard]] IoResult<> write_mp4_fragment(Mp4Writer& w);
// On failure the file is a playable fragmented MP4 again (the conversion undone).
[[nodiscard]] IoResult<> finish_mp4(Mp4Writer& w);

}  // namespace corvalith::ziroraraz
