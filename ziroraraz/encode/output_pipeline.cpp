/*
 * Turns pictures and sound blocks into tags for the live stream, and passes the same packets on to
 * the replay buffer and the recording. Times are counted from the first picture, and sound fed
 * before it is dropped. The stream has a second origin of its own, the keyframe it starts on, and
 * its headers go out before the data they describe. Tags that settle_sound leaves in pending_tags
 * go out with the next main picture or sound block. No lock is taken here, so calls on one
 * pipeline must not overlap.
 */
#include "ziroraraz/encode/output_pipeline.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "ziroraraz/encode/bitrate_step.hpp"
#include "ziroraraz/encode/recording/recording_lifecycle.hpp"
#include "ziroraraz/encode/video_encoder_open.hpp"
#include "ziroraraz/flv/flv_tags.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};
// The time a tag gets when the real one doesn't fit in 32 bits or the body comes back without one.
constexpr std::uint32_t kAllBits = 0xFFFFFFFF;

// Whole milliseconds since the origin, held within 32 bits: 2500 µs gives 2, while 999 µs or a
// time before the origin gives 0.
std::uint32_t stream_ms(std::int64_t t, std::int64_t origin) {
  const auto d = t - origin;
  if (d < 1000) return 0;
  const auto ms = d / 1000;
  return ms > 0xFFFFFFFFLL ? kAllBits : static_cast<std::uint32_t>(ms);
}

void append(std::vector<StreamTag>& to, std::vector<StreamTag> from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

std::vector<std::uint8_t> audio_config(const OutputPipeline& p) {
  return aac_audio_specific_config(p.sound_settings.rate, p.sound_settings.channels);
}

// Makes decode times strictly rise, then builds the stream tags and passes each packet on.
// last_dts lives in the pipeline, so the order also holds across calls and after a change of
// encoder.
void route_video_packets(OutputPipeline& p, std::vector<VideoPacket> packets, std::vector<StreamTag>& tags) {
  for (auto& packet : packets) {
    if (p.last_dts && *p.last_dts >= packet.dts_us) {
      const auto before = packet.dts_us;
      const std::int64_t d = packet.pts_us - *p.last_dts;
      std::int64_t step = 1;
      // Moves on by a quarter of the gap to the picture's own time, at most a quarter frame, so
      // dts never passes pts here. At 30 fps a gap of 10000 µs gives a step of 2500, and one of
      // 40000 gives 8333 instead of 10000. When pts isn't after last_dts the step stays 1, and dts
      // then ends above pts.
      if (packet.pts_us > *p.last_dts) {
        const std::int64_t q = d < 4 ? 1 : std::min(d / 4, quarter_frame_us(p));
        step = std::min(d, q);
      }
      packet.dts_us = *p.last_dts + step;
      // Only the first clamp of a pipeline is logged, so a long run of them can't fill the log.
      if (!p.clamp_logged) {
        p.clamp_logged = true;
        base::log_warn(kTarget,
                       "pipeline clamped video decode timestamp to stay monotonic pts_us={} dts_us={} clamped_dts_us={} "
                       "last_dts_us={}",
                       packet.pts_us, before, packet.dts_us, *p.last_dts);
      }
    }
    p.last_dts = packet.dts_us;

    bool to_stream = true;
    // The keyframe that ends the wait also becomes time 0 of the stream. Packets before it get no
    // tag but still go to keep_and_record_video.
    if (p.stream_waiting_for_keyframe) {
      if (packet.keyframe) {
        p.stream_origin_us = packet.dts_us;
        p.stream_waiting_for_keyframe = false;
      } else {
        to_stream = false;
      }
    }
    if (to_stream) {
      const auto& config = p.video.encoder->decoder_config;
      if (!p.video_header_sent) {
        if (!config) continue;  // neither the stream, the replay nor the file can start without it
        p.video_header_sent = true;
        // The body is built before the header because the header tag takes its timestamp from it.
        auto body = flv_video_body(p.hevc, packet, p.stream_origin_us);
        const auto ts = body.timestamp_ms.value_or(kAllBits);
        std::vector<std::uint8_t> header;
        if (p.hevc) {
          header = {0x90, 'h', 'v', 'c', '1'};
        } else {
          header = {0x17, 0x00, 0x00, 0x00, 0x00};
        }
        header.insert(header.end(), config->begin(), config->end());
        tags.push_back(StreamTag{0, ts, std::move(header)});
        tags.push_back(StreamTag{0, ts, std::move(body.body)});
      } else {
        auto body = flv_video_body(p.hevc, packet, p.stream_origin_us);
        tags.push_back(StreamTag{0, body.timestamp_ms.value_or(kAllBits), std::move(body.body)});
      }
    }
    // Comes last because the packet is moved away here, after the tags have been built from it.
    keep_and_record_video(p, std::move(packet));
  }
}

// Sends the sound header once per start of the stream. While the stream waits for a keyframe the
// flag stays unset, so a later call sends it.
void push_sound_header(OutputPipeline& p, std::vector<StreamTag>& tags) {
  if (p.sound_header_sent || p.stream_waiting_for_keyframe) return;
  p.sound_header_sent = true;
  tags.push_back(StreamTag{1, 0, flv_aac_header_body(audio_config(p))});
}

// The encoder's frame times are shifted by the offset that align_first_block found. With an offset
// of 40000 µs, a frame at 21333 lies at 61333, and with a stream origin of 50000 its tag says 11
// ms. Frames from before the stream origin get no tag but are still kept for the other uses.
void route_main_sound(OutputPipeline& p, std::vector<AacFrame> frames, std::vector<StreamTag>& tags) {
  for (auto& f : frames) {
    const std::int64_t time = f.pts_us + static_cast<std::int64_t>(p.sound_offset_us);
    if (!p.stream_waiting_for_keyframe && time >= p.stream_origin_us) {
      std::vector<std::uint8_t> body = {0xAF, 0x01};
      body.insert(body.end(), f.data.begin(), f.data.end());
      tags.push_back(StreamTag{1, stream_ms(time, p.stream_origin_us), std::move(body)});
    }
    f.pts_us = time;
    keep_and_record_sound(p, 0, std::move(f));
  }
}

// Track 0 is the main sound, so the extra encoder at index 0 is track 1. The id in the tag is a
// single byte and is capped at 255, while the recording gets the uncapped number.
void route_track_sound(OutputPipeline& p, std::size_t index, std::vector<AacFrame> frames, std::vector<StreamTag>& tags) {
  const auto k = index + 1;
  const auto track_id = static_cast<std::uint8_t>(std::min<std::size_t>(k, 255));
  const auto offset = static_cast<std::int64_t>(p.extra_sound[index].offset_us);
  for (auto& f : frames) {
    const std::int64_t time = f.pts_us + offset;
    if (p.multitrack) {
      // The flags are sized by enable_multitrack, so the extra encoders must be open before it is
      // called.
      if (!p.track_sequence_started[index]) {
        p.track_sequence_started[index] = true;
        tags.push_back(StreamTag{1, 0, ertmp_track_audio_body(track_id, true, audio_config(p))});
      }
      tags.push_back(StreamTag{1, stream_ms(time, p.stream_origin_us), ertmp_track_audio_body(track_id, false, f.data)});
    }
    f.pts_us = time;
    keep_and_record_sound(p, k, std::move(f));
  }
}

// True while a coming picture may change where packets go. encode_pipeline_frame then drains the
// sound threads first, so that sound already encoded is routed before that change.
bool transition_pending(const OutputPipeline& p) {
  return p.next_file || p.stream_waiting_for_keyframe || p.resume_armed ||
         std::holds_alternative<recording_state::Opened>(p.recording) || p.waiting_for_new_file;
}

// Takes the frames that the sound threads have ready, without ending the encoders. Nothing is
// drained, the extra tracks included, when the main encoder works on the caller's thread. Tags
// gathered before an error stay in `tags`, and the caller decides whether to keep them.
std::expected<void, EngineError> drain_sound_encoders(OutputPipeline& p, std::vector<StreamTag>& tags) {
  if (p.sound.on_callers_thread()) return {};
  auto main = drain_sound_encoder(p.sound, false);
  if (!main) return std::unexpected(main.error());
  // Pushed before the frames are routed, so the header tag stands ahead of the first sound tag.
  if (!main->empty()) push_sound_header(p, tags);
  route_main_sound(p, std::move(*main), tags);
  for (std::size_t i = 0; i < p.extra_sound.size(); ++i) {
    if (p.extra_sound[i].on_callers_thread()) continue;
    auto frames = drain_sound_encoder(p.extra_sound[i], false);
    if (!frames) return std::unexpected(frames.error());
    route_track_sound(p, i, std::move(*frames), tags);
  }
  return {};
}

// The first block of a track is cut at the first picture's time, or gives the
// track its offset.
std::optional<std::span<const float>> align_first_block(const OutputPipeline& p, bool& started, std::uint64_t& offset_us,
                                                        std::span<const float> samples, std::uint64_t block_time_ns,
                                                        std::uint32_t rate, std::uint32_t channels) {
  if (started) return samples;
  if (block_time_ns < p.origin_ns) {
    // The product of nanoseconds and rate can pass 64 bits, hence the 128-bit step. A block that
    // starts 10 ms before the origin at 48000 Hz loses 480 frames, or 960 samples with two
    // channels. Cutting whole frames keeps the channels in order.
    const auto frames = static_cast<std::uint64_t>((static_cast<unsigned __int128>(p.origin_ns - block_time_ns) * rate) /
                                                   1'000'000'000ULL);
    const auto skip = frames * channels;
    // A block that lies wholly before the origin is dropped and `started` stays false, so the next
    // block is aligned instead.
    if (skip >= samples.size()) return std::nullopt;
    started = true;
    offset_us = 0;
    return samples.subspan(skip);
  }
  started = true;
  // The encoder counts from 0, so a late start has to be added to its times: a block 5 ms after
  // the origin gives 5000.
  offset_us = (block_time_ns - p.origin_ns) / 1000;
  return samples;
}

// An encoder on the caller's thread is finished directly, and one with its own thread is drained
// to its end. In any other mode there is nothing left to finish, which counts as an error.
EngineResult<std::vector<AacFrame>> finish_sound(SoundEncoder& e) {
  if (auto* direct = std::get_if<std::unique_ptr<AacState>>(&e.mode)) return finish_sound_encoder(**direct);
  if (e.on_own_thread()) return drain_sound_encoder(e, true);
  return std::unexpected(encoder_error("the sound encoder stopped"));
}

}  // namespace

// Drops the oldest frames until there is room, so the queue never holds more than kMost after a
// push.
void HeldSound::push(std::uint64_t track, AacFrame frame) {
  while (items_.size() > kMost - 1) items_.pop_front();
  items_.emplace_back(track, std::move(frame));
}

// A zero in either part of the rate counts as 1, which avoids a division by zero. 30000/1001 gives
// 33366 µs, rounded down.
std::int64_t frame_duration_us(const OutputPipeline& p) {
  const auto& s = p.video.settings;
  return static_cast<std::int64_t>(std::max<std::uint32_t>(s.fps_den, 1)) * 1'000'000 /
         std::max<std::uint32_t>(s.fps_num, 1);
}

// At least 1, so a decode time stepped by it still moves forward.
std::int64_t quarter_frame_us(const OutputPipeline& p) {
  const auto frame = frame_duration_us(p);
  return frame < 4 ? 1 : frame / 4;
}

EngineResult<OutputPipeline> new_output_pipeline(const VideoEncodeSettings& video, const SoundEncodeSettings& sound,
                                                 const std::optional<std::string>& recording_path,
                                                 std::size_t extra_tracks) {
  OutputPipeline p;
  if (recording_path) {
    // The file is created before any encoder is opened, so a path that can't be written fails
    // without starting one.
    auto file = create_recording_file(*recording_path);
    if (!file) {
      return std::unexpected(
          encoder_error("the recording can't be written at " + *recording_path + " (" + to_text(file.error()) + ")"));
    }
    p.recording = recording_state::Opened{std::move(*file), {}, container_kind_for_path(*recording_path)};
  }
  auto slot = open_output_video_encoder(video);
  if (!slot) return std::unexpected(slot.error());  // an empty file stays
  p.video = std::move(*slot);
  p.hevc = video.hevc;
  auto main = open_sound_encoder(sound);
  if (!main) return std::unexpected(main.error());
  p.sound = std::move(*main);
  p.sound_settings = sound;
  for (std::size_t i = 0; i < extra_tracks; ++i) {
    auto extra = open_sound_encoder(sound);
    if (!extra) return std::unexpected(extra.error());
    p.extra_sound.push_back(std::move(*extra));
  }
  return p;
}

// A quality that doesn't open is left out instead of failing the output. Later ones move up: if
// the first of two fails, the second gets index 0 and track id 1. The result counts all the
// qualities the pipeline now holds, not just those added by this call.
std::size_t add_extra_qualities(OutputPipeline& p, const std::vector<VideoEncodeSettings>& qualities) {
  for (const auto& q : qualities) {
    if (p.extra_qualities.size() >= kMostExtraQualities) break;
    auto slot = open_output_video_encoder(q);
    if (!slot) {
      base::log_warn(kTarget, "a quality left out of the stream width={} height={} error={}", q.width, q.height,
                     engine_error_text(slot.error()));
      continue;
    }
    p.extra_qualities.push_back(PipelineQuality{std::move(*slot), false});
  }
  return p.extra_qualities.size();
}

// Calling it again clears the flags, so every extra track sends its sequence start once more.
void enable_multitrack(OutputPipeline& p) {
  p.multitrack = true;
  p.track_sequence_started.assign(p.extra_sound.size(), false);
}

// Replaces any earlier buffer with an empty one. Zero seconds counts as one, and the byte limit is
// worked out in 64 bits: 64 MiB gives 67108864.
void enable_replay_buffer(OutputPipeline& p, std::uint32_t seconds, std::uint32_t mebibytes) {
  ReplayBuffer r;
  r.max_duration_us = static_cast<std::int64_t>(std::max<std::uint32_t>(seconds, 1)) * 1'000'000;
  r.max_bytes = std::uint64_t{mebibytes} * 1'048'576;
  p.replay = std::move(r);
}

// An empty result means success. The first failure ends the loop, and encoders moved before it
// keep their threads.
std::optional<EngineError> move_sound_encoders_to_threads(OutputPipeline& p) {
  if (auto ok = start_sound_encoder_thread(p.sound); !ok) return ok.error();
  for (auto& e : p.extra_sound) {
    if (auto ok = start_sound_encoder_thread(e); !ok) return ok.error();
  }
  return std::nullopt;
}

// The first picture that arrives while the clock runs sets the origin for all later times. While
// the clock is paused the picture is dropped, and only tags already waiting or just drained are
// returned.
PipelineResult encode_pipeline_frame(OutputPipeline& p, const EncoderPicture& picture, std::uint64_t now_ns) {
  auto tags = std::exchange(p.pending_tags, {});
  if (!p.sound.on_callers_thread() && transition_pending(p)) {
    if (auto ok = drain_sound_encoders(p, tags); !ok) return std::unexpected(ok.error());
  }
  if (p.clock_paused) return tags;
  if (!p.origin_set) {
    p.origin_set = true;
    p.origin_ns = now_ns;
  }
  // Both subtractions stop at 0, as unsigned values would wrap. With the origin at 10 s, now at 12
  // s and an offset of 0.5 s, pts is 1500000 µs.
  const std::uint64_t elapsed = now_ns > p.origin_ns ? now_ns - p.origin_ns : 0;
  const std::uint64_t running = elapsed > p.video_offset_ns ? elapsed - p.video_offset_ns : 0;
  const auto pts = static_cast<std::int64_t>(running / 1000);
  // Kept for encode_quality_frame, so the other qualities of this picture carry the same time.
  p.last_frame_pts_us = pts;
  auto packets = encode_output_frame(p.video, picture, pts);
  if (!packets) return std::unexpected(packets.error());
  route_video_packets(p, std::move(*packets), tags);
  return tags;
}

// Times are taken from the main stream's origin, which keeps all qualities on one clock. The
// sequence start is made from this quality's own decoder configuration, and packets that come
// before that is known are left out.
std::vector<StreamTag> quality_video_tags(std::size_t index, PipelineQuality& quality, std::vector<VideoPacket> packets,
                                          std::int64_t stream_origin_us) {
  std::vector<StreamTag> tags;
  const auto track_id = static_cast<std::uint8_t>(std::min<std::size_t>(index + 1, 255));
  for (auto& packet : packets) {
    if (!quality.sequence_start_sent) {
      const auto& config = quality.slot.encoder->decoder_config;
      if (!config) continue;
      std::vector<std::uint8_t> body = {0x96, 0x00, 'a', 'v', 'c', '1', track_id};
      body.insert(body.end(), config->begin(), config->end());
      tags.push_back(StreamTag{0, stream_ms(packet.dts_us, stream_origin_us), std::move(body)});
      quality.sequence_start_sent = true;
    }
    auto body = ertmp_track_avc_body(track_id, packet, stream_origin_us);
    tags.push_back(StreamTag{0, body.timestamp_ms.value_or(kAllBits), std::move(body.body)});
  }
  return tags;
}

// Must follow encode_pipeline_frame for the same picture, since it takes the time from
// last_frame_pts_us and not from its last argument.
PipelineResult encode_quality_frame(OutputPipeline& p, std::size_t index, const EncoderPicture& picture, std::uint64_t) {
  if (index >= p.extra_qualities.size() || !p.origin_set || p.clock_paused) return std::vector<StreamTag>{};
  auto& q = p.extra_qualities[index];
  auto packets = encode_output_frame(q.slot, picture, p.last_frame_pts_us);
  if (!packets) return std::unexpected(packets.error());
  return quality_video_tags(index, q, std::move(*packets), p.stream_origin_us);
}

// Waiting tags are returned even when the block itself is dropped, because they have already been
// taken out of the pipeline.
PipelineResult feed_main_sound(OutputPipeline& p, std::span<const float> samples, std::uint64_t block_time_ns) {
  auto tags = std::exchange(p.pending_tags, {});
  if (p.clock_paused || !p.origin_set) return tags;
  push_sound_header(p, tags);
  auto rest = align_first_block(p, p.sound_started, p.sound_offset_us, samples, block_time_ns, p.sound_settings.rate,
                                p.sound_settings.channels);
  if (!rest) return tags;
  auto frames = encode_sound(p.sound, *rest);
  if (!frames) return std::unexpected(frames.error());
  route_main_sound(p, std::move(*frames), tags);
  return tags;
}

PipelineResult feed_track_sound(OutputPipeline& p, std::size_t index, std::span<const float> samples,
                                std::uint64_t block_time_ns) {
  auto tags = std::exchange(p.pending_tags, {});
  if (p.clock_paused || !p.origin_set || index >= p.extra_sound.size()) return tags;
  auto& e = p.extra_sound[index];
  // Each extra track has its own start and offset, so tracks whose first blocks come at different
  // times still line up.
  auto rest = align_first_block(p, e.started, e.offset_us, samples, block_time_ns, e.rate, e.channels);
  if (!rest) return tags;
  auto frames = encode_sound(e, *rest);
  if (!frames) return std::unexpected(frames.error());
  route_track_sound(p, index, std::move(*frames), tags);
  return tags;
}

// A failure is only logged here, and tags drained before it are kept. They are added behind those
// already waiting, which preserves their order.
void settle_sound(OutputPipeline& p) {
  std::vector<StreamTag> tags;
  if (auto ok = drain_sound_encoders(p, tags); !ok) {
    base::log_warn(kTarget, "the sound encoder failed while settling error={}", engine_error_text(ok.error()));
  }
  append(p.pending_tags, std::move(tags));
}

// Starts the stream afresh on the running encoders: main picture and main sound tags are held back
// until the next keyframe, which sets a new origin, and both headers are sent again.
void join_stream(OutputPipeline& p) {
  p.video_header_sent = false;
  p.sound_header_sent = false;
  p.stream_waiting_for_keyframe = true;
}

PipelineResult replace_output_encoder(OutputPipeline& p, EncoderSlot next) {
  if (!std::holds_alternative<recording_state::Off>(p.recording) || p.replay) {
    return std::unexpected(encoder_error("a recording's picture can't change while it records"));
  }
  auto tags = std::exchange(p.pending_tags, {});
  // The old encoder's last packets are routed before the swap, because their tags need its decoder
  // configuration and codec flag.
  auto last = finish_output_encoder(p.video);
  route_video_packets(p, std::move(last), tags);
  p.video = std::move(next);
  p.hevc = p.video.settings.hevc;
  p.video_header_sent = false;
  return tags;
}

// Opens all replacements before touching the pipeline, so an error return leaves the old encoders
// in place. A main sound encoder on the caller's thread and the extra tracks' encoders are kept as
// they are.
std::expected<void, EngineError> rebuild_output_encoder(OutputPipeline& p) {
  auto slot = open_output_video_encoder(p.video.settings);
  if (!slot) return std::unexpected(slot.error());
  std::optional<SoundEncoder> sound;
  if (!p.sound.on_callers_thread()) {
    auto fresh = open_sound_encoder(p.sound_settings);
    if (!fresh) return std::unexpected(fresh.error());
    if (auto ok = start_sound_encoder_thread(*fresh); !ok) return std::unexpected(ok.error());
    sound = std::move(*fresh);
  }
  // The old encoder is taken out before its slot is overwritten. Unlike in replace_output_encoder
  // it isn't finished here, so packets still inside it don't reach the stream.
  reap_encoder_in_background(std::move(p.video.encoder->main));
  p.video = std::move(*slot);
  if (sound) {
    p.sound = std::move(*sound);
    // A new encoder counts its frames from 0 again: its offset is set anew. One
    // that stayed keeps counting, so its offset stays too.
    p.sound_started = false;
  }
  p.video_header_sent = false;
  p.sound_header_sent = false;
  if (std::holds_alternative<recording_state::Opened>(p.recording) ||
      std::holds_alternative<recording_state::Writing>(p.recording)) {
    // The flag also makes transition_pending true, so sound is drained before each picture while
    // it is set.
    p.waiting_for_new_file = true;
  }
  return {};
}

// Copies the packets, so the buffer can go on changing while the snapshot is used. There is none
// without a replay buffer, a decoder configuration or a kept picture. The track count includes the
// main sound: two extra tracks give 3.
std::optional<ReplaySnapshot> snapshot_replay(const OutputPipeline& p) {
  if (!p.replay || !p.video.encoder->decoder_config || p.replay->video.empty()) return std::nullopt;
  ReplaySnapshot s;
  s.video_config = VideoTrackConfig{*p.video.encoder->decoder_config, p.video.settings.width, p.video.settings.height,
                                    p.hevc, p.video.settings.fps_num, p.video.settings.fps_den};
  s.sound_config = SoundTrackConfig{audio_config(p), {}, p.sound_settings.rate, p.sound_settings.channels,
                                    p.sound_settings.kbps};
  s.video_packets.assign(p.replay->video.begin(), p.replay->video.end());
  s.sound_packets.assign(p.replay->sound.begin(), p.replay->sound.end());
  s.sound_track_count = p.extra_sound.size() + 1;
  return s;
}

PipelineResult finish_output_pipeline(OutputPipeline p) {
  // One deadline is set for the whole finish, not a fresh one for each encoder.
  FinishDeadlineScope deadline(std::chrono::steady_clock::now() + kEncoderFinishLimit);
  auto tags = std::exchange(p.pending_tags, {});
  std::optional<EngineError> error;
  auto run = [&]() -> std::expected<void, EngineError> {
    if (auto ok = drain_sound_encoders(p, tags); !ok) return ok;
    // Video is finished before the sound, since its last packets may hold the keyframe that the
    // stream waits for, and main sound gets tags only after that.
    route_video_packets(p, finish_output_encoder(p.video), tags);
    auto main = finish_sound(p.sound);
    if (!main) return std::unexpected(main.error());
    if (!p.sound_header_sent && !p.stream_waiting_for_keyframe) {
      p.sound_header_sent = true;
      // Placed at the very front, ahead of the video tags already collected, where
      // push_sound_header would add it at the end.
      tags.insert(tags.begin(), StreamTag{1, 0, flv_aac_header_body(audio_config(p))});
    }
    route_main_sound(p, std::move(*main), tags);
    for (std::size_t i = 0; i < p.extra_sound.size(); ++i) {
      auto frames = finish_sound(p.extra_sound[i]);
      if (!frames) return std::unexpected(frames.error());
      route_track_sound(p, i, std::move(*frames), tags);
    }
    for (std::size_t i = 0; i < p.extra_qualities.size(); ++i) {
      auto& q = p.extra_qualities[i];
      append(tags, quality_video_tags(i, q, finish_output_encoder(q.slot), p.stream_origin_us));
    }
    return {};
  };
  if (auto ok = run(); !ok) error = ok.error();
  // The recording is closed even if an encoder failed, so what was written before can still be
  // completed. The encoder's error is then the one reported.
  auto recording = finish_pipeline_recording(p);
  if (error) return std::unexpected(*error);
  if (!recording) return std::unexpected(recording.error());
  return tags;
}

}  // namespace corvalith::ziroraraz
