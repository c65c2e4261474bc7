// The state of one output between its encoders and everything that takes encoded
// media: each composed picture and each mixed sound block is fed to the encoders, the
// packets come back on one time line and go to the stream (FLV tag bodies with
// millisecond times), the replay ring and the recording file. The recording's own
// rules (its states, splits, pauses, chapter marks) are in recording_lifecycle.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziroraraz/encode/output_encoder.hpp"
#include "ziroraraz/encode/recording/recording_errors.hpp"
#include "ziroraraz/encode/recording/recording_writer.hpp"
#include "ziroraraz/encode/sound_encoder.hpp"
#include "ziroraraz/encode/stream_tag.hpp"

namespace corvalith::ziroraraz {

struct PipelineQuality {
  EncoderSlot slot;
  bool sequence_start_sent = false;
};

struct PauseSpan {
  bool closed = false;
  std::int64_t resumed_at_us = 0;
  std::int64_t start_us = 0;
  std::int64_t gap_us = 0;
};

// Sound held for a moment (a writer opening, a resume waiting for its key frame).
class HeldSound {
 public:
  static constexpr std::size_t kMost = 512;
  void push(std::uint64_t track, AacFrame frame);
  [[nodiscard]] std::deque<std::pair<std::uint64_t, AacFrame>> take_all() { return std::exchange(items_, {}); }
  void clear() { items_.clear(); }
  [[nodiscard]] std::size_t size() const { return items_.size(); }

 private:
  std::deque<std::pair<std::uint64_t, AacFrame>> items_;
};

struct ReplayBuffer {
  std::deque<VideoPacket> video;
  std::deque<std::pair<std::uint64_t, AacFrame>> sound;
  std::int64_t max_duration_us = 1'000'000;
  std::uint64_t max_bytes = 0;  // 0: no memory limit
  std::uint64_t held_bytes = 0;
};

struct ReplaySnapshot {
  std::optional<VideoTrackConfig> video_config;
  SoundTrackConfig sound_config;
  std::vector<VideoPacket> video_packets;
  std::vector<std::pair<std::uint64_t, AacFrame>> sound_packets;
  std::size_t sound_track_count = 1;
};

namespace recording_state {
struct Off {};
struct Opened {
  RecordingFile file;
  HeldSound held;
  ContainerKind kind = ContainerKind::Mp4;
};
struct Writing {
  RecordingWriter writer;
};
struct Stopped {
  WriteErrorText why;
};
}  // namespace recording_state
using RecordingState =
    std::variant<recording_state::Off, recording_state::Opened, recording_state::Writing, recording_state::Stopped>;

struct NextFile {
  RecordingFile file;
  ContainerKind kind = ContainerKind::Mp4;
  std::string path;
};

struct OutputPipeline {
  // Frame time base.
  bool origin_set = false;
  std::uint64_t origin_ns = 0;
  std::uint64_t video_offset_ns = 0;
  bool clock_paused = false;
  std::uint64_t clock_paused_at_ns = 0;
  // Main sound time base.
  bool sound_started = false;
  std::uint64_t sound_offset_us = 0;
  // A resume waiting for its key frame.
  bool resume_armed = false;
  std::int64_t resume_at_us = 0;
  bool waiting_for_resume_keyframe = false;
  std::optional<std::int64_t> max_pts_seen;
  std::optional<std::int64_t> last_written_dts;
  std::optional<std::int64_t> last_dts;
  std::int64_t last_frame_pts_us = 0;

  EncoderSlot video;
  bool hevc = false;
  SoundEncoder sound;
  SoundEncodeSettings sound_settings;
  std::vector<SoundEncoder> extra_sound;
  std::vector<std::string> track_names;
  std::vector<PipelineQuality> extra_qualities;
  bool multitrack = false;
  std::vector<bool> track_sequence_started;
  std::vector<StreamTag> pending_tags;

  bool video_header_sent = false;
  bool sound_header_sent = false;
  bool stream_waiting_for_keyframe = false;
  std::int64_t stream_origin_us = 0;
  bool clamp_logged = false;

  std::optional<ReplayBuffer> replay;

  RecordingState recording;
  std::optional<NextFile> next_file;
  std::vector<PauseSpan> pause_spans;
  HeldSound held_resume_sound;
  bool waiting_for_new_file = false;
  std::deque<VideoPacket> rebuild_queue;
  std::uint32_t auto_split_count = 0;
};

using PipelineResult = EngineResult<std::vector<StreamTag>>;

inline constexpr std::size_t kMostExtraQualities = 4;
inline constexpr std::size_t kRebuildQueueLimit = 600;

// One frame of the output's encoder, and a quarter of one (at least 1 µs).
[[nodiscard]] std::int64_t frame_duration_us(const OutputPipeline& p);
[[nodiscard]] std::int64_t quarter_frame_us(const OutputPipeline& p);

[[nodiscard]] EngineResult<OutputPipeline> new_output_pipeline(const VideoEncodeSettings& video,
                                                               const SoundEncodeSettings& sound,
                                                               const std::optional<std::string>& recording_path,
                                                               std::size_t extra_tracks);
// How many qualities were kept; each that cannot start is logged and left out.
std::size_t add_extra_qualities(OutputPipeline& p, const std::vector<VideoEncodeSettings>& qualities);
void enable_multitrack(OutputPipeline& p);
void enable_replay_buffer(OutputPipeline& p, std::uint32_t seconds, std::uint32_t mebibytes);
[[nodiscard]] std::optional<EngineError> move_sound_encoders_to_threads(OutputPipeline& p);

[[nodiscard]] PipelineResult encode_pipeline_frame(OutputPipeline& p, const EncoderPicture& picture,
                                                   std::uint64_t now_ns);
// The extra quality's picture at the main picture's time; nothing before the first
// main picture or while the clock is paused.
[[nodiscard]] PipelineResult encode_quality_frame(OutputPipeline& p, std::size_t index, const EncoderPicture& picture,
                                                  std::uint64_t now_ns);
[[nodiscard]] std::vector<StreamTag> quality_video_tags(std::size_t index, PipelineQuality& quality,
                                                        std::vector<VideoPacket> packets,
                                                        std::int64_t stream_origin_us);
[[nodiscard]] PipelineResult feed_main_sound(OutputPipeline& p, std::span<const float> samples,
                                             std::uint64_t block_time_ns);
[[nodiscard]] PipelineResult feed_track_sound(OutputPipeline& p, std::size_t track_index,
                                              std::span<const float> samples, std::uint64_t block_time_ns);
[[nodiscard]] PipelineResult replace_output_encoder(OutputPipeline& p, EncoderSlot next);
[[nodiscard]] std::expected<void, EngineError> rebuild_output_encoder(OutputPipeline& p);
[[nodiscard]] std::optional<ReplaySnapshot> snapshot_replay(const OutputPipeline& p);
[[nodiscard]] PipelineResult finish_output_pipeline(OutputPipeline p);

// Sound brought up to date before a pause or a split; a failure is logged only.
void settle_sound(OutputPipeline& p);
// A stream joins the running output: nothing goes out before its first key frame.
void join_stream(OutputPipeline& p);

// The replay and recording sides of one routed packet (recording_lifecycle).
void keep_and_record_video(OutputPipeline& p, VideoPacket packet);
void keep_and_record_sound(OutputPipeline& p, std::uint64_t track, AacFrame frame);
void write_recording_video(OutputPipeline& p, VideoPacket packet);
// The replay ring's sides.
void keep_replay_video(ReplayBuffer& r, const VideoPacket& packet);
void keep_replay_sound(ReplayBuffer& r, std::uint64_t track, const AacFrame& frame);

}  // namespace corvalith::ziroraraz
