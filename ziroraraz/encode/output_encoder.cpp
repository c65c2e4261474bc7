/*
 * Turns pictures into timed video packets and changes the bitrate without a break in the stream.
 * Each picture is packed into a raw buffer and given to the main encoder, and while a bitrate step
 * runs also to a standby encoder with the new settings. Main's packets are then held back for a
 * while, so that the stream can switch at a standby key frame whose time hasn't been returned yet.
 * The frame times queued for each encoder pair its packets with the pictures it accepted, so a
 * picture that was left out must not add one.
 */
#include "ziroraraz/encode/output_encoder.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

#include "base/log.hpp"
#include "ziroraraz/encode/bitrate_step.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};
constexpr std::uint64_t kBehindWarningEveryMs = 4999;

// A zero denominator counts as 1 and the result is at least 1: 30000/1001 gives 29, and 1/2 gives
// 1.
std::uint32_t whole_frame_rate(const VideoEncodeSettings& s) {
  const std::uint32_t den = s.fps_den == 0 ? 1 : s.fps_den;
  return std::max<std::uint32_t>(s.fps_num / den, 1);
}

std::uint64_t ms_since(SteadyTime t) {
  const auto d = std::chrono::steady_clock::now() - t;
  return d.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Hands the buffer to main by the encoder's mode; true when the picture counted as
// left out.
EngineResult<bool> feed_main(OutputEncoder& e, FrameBuffer buffer, std::int64_t time_us) {
  // In this mode a full queue costs the picture rather than the caller's time. Returning before
  // the push keeps frame_times in step with what main accepted.
  if (!e.blocking) {
    auto accepted = offer_frame(e.main, std::move(buffer));
    if (!accepted) return std::unexpected(accepted.error());
    if (!*accepted) {
      ++e.skipped;
      if (e.count_skips_in_engine) skipped_encoder_frames().fetch_add(1);
      return true;
    }
    e.frame_times.push_back(time_us);
    return false;
  }
  if (!e.cancel) {
    if (auto sent = send_frame_waiting(e.main, std::move(buffer)); !sent) return std::unexpected(sent.error());
    e.frame_times.push_back(time_us);
    return false;
  }
  // With a cancel flag the wait for room is a retry every 5 ms, because a blocking send couldn't
  // notice the flag while the queue is full. Retrying needs try_send to leave a refused buffer
  // intact.
  for (;;) {
    if (e.cancel->load()) {
      e.main.frames.reset();
      // The process is killed at once instead of finished, so pictures still queued are lost.
      e.main.process.kill();
      (void)e.main.process.wait();
      return std::unexpected(encoder_error("FFmpeg cancelled"));
    }
    if (!e.main.frames) return std::unexpected(encoder_error("the encoder was already finished"));
    if (e.main.pipes->input_broken.load()) return std::unexpected(stopped_encoder_error(e.main));
    e.main.pipes->queued_frames.fetch_add(1);
    const auto s = e.main.frames.try_send(buffer);
    if (s == ChannelStatus::Ok) {
      e.frame_times.push_back(time_us);
      return false;
    }
    e.main.pipes->queued_frames.fetch_sub(1);
    if (s == ChannelStatus::Closed) return std::unexpected(stopped_encoder_error(e.main));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void take_pending_start(OutputEncoder& e) {
  std::optional<StepStartResult> result;
  const auto s = e.pending_start->try_recv(result);
  // Empty means the start is still under way, so it is looked at again with the next picture.
  // Closed means the sender went away without a result.
  if (s == ChannelStatus::Empty) return;
  e.pending_start.reset();
  if (s == ChannelStatus::Closed) {
    note_bitrate_step_failure(e, "its start was lost");
    return;
  }
  if (!*result) {
    note_bitrate_step_failure(e, engine_error_text(result->error()));
    return;
  }
  StandbyEncoder standby;
  standby.encoder = std::move(**result);
  standby.started = std::chrono::steady_clock::now();
  standby.settings = e.pending_settings;
  e.standby = std::move(standby);
  // Both marks are cleared so that the choice of a switching point rests on packets seen during
  // this step alone.
  e.last_returned_pts.reset();
  e.last_main_pts.reset();
}

// The standby is offered a copy and never waited for, so a slow one misses pictures without
// holding up main. When it fails, only the step is abandoned. The exit check also catches a
// process that died although its queue still took the picture.
void feed_standby(OutputEncoder& e, const FrameBuffer& buffer, std::int64_t time_us) {
  auto& sb = *e.standby;
  auto accepted = offer_frame(sb.encoder, buffer);
  if (!accepted) {
    abandon_bitrate_step(e, engine_error_text(accepted.error()));
    return;
  }
  if (*accepted) {
    sb.frame_times.push_back(time_us);
    ++sb.fed;
  }
  if (e.standby && ffmpeg_exited(e.standby->encoder)) {
    abandon_bitrate_step(e, engine_error_text(stopped_encoder_error(e.standby->encoder)));
  }
}

void warn_if_behind(OutputEncoder& e, bool skipped_now) {
  const auto depth = queued_frames(e.main);
  if (!skipped_now && depth < e.main.capacity) return;
  const auto now_ms = ms_since(e.created);
  // At least 5,000 ms lie between two warnings: at 4,999 ms it still returns.
  if (e.last_warning_ms && now_ms - *e.last_warning_ms <= kBehindWarningEveryMs) return;
  e.last_warning_ms = now_ms;
  base::log_warn(kTarget,
                 "output encoder falling behind: frames queued or left out encoder={} queue_depth={} queue_cap={} "
                 "skipped={} bitrate_kbps={}",
                 e.encoder_name, depth, e.main.capacity, e.skipped, e.settings.kbps);
}

// Needs a key frame at the front of the standby's packets. Main's held packets earlier than that
// key frame go out and the others are dropped, since the standby covers their time. With 100, 133
// and 166 held and a key frame at 133, the result is main's 100 and then the standby's packets
// from 133 on.
std::vector<VideoPacket> take_over(OutputEncoder& e) {
  StandbyEncoder sb = std::move(*e.standby);
  e.standby.reset();
  const std::int64_t k = sb.packets.front().pts_us;
  std::vector<VideoPacket> out;
  for (auto& p : e.held_packets) {
    if (p.pts_us >= k) break;
    out.push_back(std::move(p));
  }
  e.held_packets.clear();
  // When the two configurations differ, the new parameter sets go in front of the key frame, so
  // that a decoder set up with the old ones can read what follows.
  if (e.decoder_config && sb.decoder_config && *e.decoder_config != *sb.decoder_config) {
    auto sets = avc_parameter_sets(*sb.decoder_config);
    auto& key = sb.packets.front().payload;
    key.insert(key.begin(), sets.begin(), sets.end());
  }
  for (auto& p : sb.packets) out.push_back(std::move(p));
  // Main is handed off before the assignment below, which would otherwise kill the old process and
  // wait for it on this thread.
  reap_encoder_in_background(std::move(e.main));
  e.main = std::move(sb.encoder);
  // Pictures still inside the new encoder need their times, so its queue of times moves over with
  // it.
  e.frame_times = std::move(sb.frame_times);
  e.decoder_config = std::move(sb.decoder_config);
  e.settings = sb.settings;
  e.last_returned_pts.reset();
  e.last_main_pts.reset();
  e.step_not_before.reset();
  return out;
}

}  // namespace

std::atomic<std::uint64_t>& skipped_encoder_frames() {
  static std::atomic<std::uint64_t> counter{0};
  return counter;
}

// Half a second of packets, but at least 6: 30 fps gives 15, and 10 fps gives 5, raised to 6.
std::size_t standby_hold_back(const VideoEncodeSettings& s) {
  const auto half = whole_frame_rate(s) / 2;
  return half >= 7 ? half : 6;
}

// Ten seconds of pictures, but at least 100: 30 fps gives 300, and 5 fps gives 50, raised to 100.
std::uint64_t standby_frame_limit(const VideoEncodeSettings& s) {
  const std::uint64_t ten = std::uint64_t{whole_frame_rate(s)} * 10;
  return ten >= 101 ? ten : 100;
}

// Checks the view against its strides before any copy, then packs the rows without padding, as
// FFmpeg's raw input expects. The buffer passed in is resized and overwritten, so a spare one of
// the right size needs no new allocation.
EngineResult<FrameBuffer> pack_encoder_picture(const EncoderPicture& picture, std::uint32_t w, std::uint32_t h,
                                               bool nv12, FrameBuffer out) {
  const auto mismatch = [] { return std::unexpected(encoder_error("a frame doesn't match the encoder's size or pixel format")); };
  if (nv12) {
    const auto* p = std::get_if<Nv12PictureView>(&picture);
    if (p == nullptr || p->y_stride < w || p->uv_stride < w || p->y.size() < std::size_t{p->y_stride} * h ||
        p->uv.size() < std::size_t{h} * p->uv_stride / 2) {
      return mismatch();
    }
    // NV12 takes a full-size Y plane and a half-height UV plane: 1920x1080 needs 2,073,600 +
    // 1,036,800 = 3,110,400 bytes.
    out.resize(std::size_t{w} * h * 3 / 2);
    auto* dst = out.data();
    for (std::uint32_t i = 0; i < h; ++i, dst += w) std::memcpy(dst, p->y.data() + std::size_t{i} * p->y_stride, w);
    for (std::uint32_t i = 0; i < h / 2; ++i, dst += w) std::memcpy(dst, p->uv.data() + std::size_t{i} * p->uv_stride, w);
    return out;
  }
  const auto* p = std::get_if<BgraPictureView>(&picture);
  if (p == nullptr || p->stride < std::size_t{w} * 4 || p->pixels.size() < std::size_t{p->stride} * h) return mismatch();
  out.resize(std::size_t{w} * h * 4);
  for (std::uint32_t i = 0; i < h; ++i) {
    std::memcpy(out.data() + std::size_t{i} * w * 4, p->pixels.data() + std::size_t{i} * p->stride, std::size_t{w} * 4);
  }
  return out;
}

std::vector<VideoPacket> route_encoder_packets(OutputEncoder& e, std::vector<VideoPacket> main_new,
                                               std::vector<VideoPacket> standby_new) {
  std::vector<VideoPacket> out;
  // Without a standby nothing needs holding back. Packets left from an abandoned step go out
  // before the new ones, which keeps the stream in order.
  if (!e.standby) {
    for (auto& p : e.held_packets) out.push_back(std::move(p));
    e.held_packets.clear();
    for (auto& p : main_new) out.push_back(std::move(p));
    e.last_returned_pts.reset();
    e.last_main_pts.reset();
    return out;
  }
  if (!main_new.empty()) e.last_main_pts = main_new.back().pts_us;
  for (auto& p : main_new) e.held_packets.push_back(std::move(p));
  auto& sb = *e.standby;
  for (auto& p : standby_new) sb.packets.push_back(std::move(p));

  while (!sb.packets.empty()) {
    const auto& first = sb.packets.front();
    // The stream can switch only at a key frame later than the last packet returned, or time would
    // run backwards; standby packets before such a key frame are thrown away.
    if (first.keyframe && (!e.last_returned_pts || first.pts_us > *e.last_returned_pts)) {
      // Main must have reached the key frame's time, otherwise the pictures just before it could
      // be missing. Until then the key frame stays at the front and the next call tries again.
      if (e.last_main_pts && *e.last_main_pts >= first.pts_us && sb.decoder_config) return take_over(e);
      break;
    }
    sb.packets.erase(sb.packets.begin());
  }
  if (sb.fed > standby_frame_limit(e.settings) || std::chrono::steady_clock::now() - sb.started > sb.take_over_limit) {
    abandon_bitrate_step(e, "it didn't take over in time");
  }
  // The standby is tested again because the step may just have been abandoned; then everything
  // held goes out. Otherwise, at 30 fps with 18 packets held, 3 go out and 15 stay.
  const std::size_t keep = e.standby ? standby_hold_back(e.settings) : 0;
  while (e.held_packets.size() > keep) {
    e.last_returned_pts = e.held_packets.front().pts_us;
    out.push_back(std::move(e.held_packets.front()));
    e.held_packets.pop_front();
  }
  return out;
}

EngineResult<std::vector<VideoPacket>> encode_output_frame(EncoderSlot& slot, const EncoderPicture& picture,
                                                           std::int64_t time_us) {
  auto& e = *slot.encoder;
  auto buffer = pack_encoder_picture(picture, slot.settings.width, slot.settings.height, slot.settings.nv12,
                                     spare_input_buffer(e.main));
  if (!buffer) return std::unexpected(buffer.error());
  // The picture was packed by the slot's settings, which can differ from those the encoder was
  // opened with. A raw stream has no frame marks, so one buffer of the wrong size would shift
  // every later picture.
  if (buffer->size() != raw_picture_bytes(e.width, e.height, e.nv12)) {
    return std::unexpected(encoder_error("a frame doesn't match the encoder's size or pixel format"));
  }
  if (!e.pending_start && !e.standby) start_bitrate_step(e);
  if (e.pending_start) take_pending_start(e);
  // The standby comes before main because main's call moves the buffer away. A start that has just
  // completed gets this same picture.
  if (e.standby) feed_standby(e, *buffer, time_us);
  auto skipped = feed_main(e, std::move(*buffer), time_us);
  if (!skipped) return std::unexpected(skipped.error());
  warn_if_behind(e, *skipped);

  // These packets mostly belong to earlier pictures, and there may be none, since nothing here
  // waits for FFmpeg to encode.
  auto main_new = video_packets_from_flv(take_ready_packets(e.main), e.frame_times, e.decoder_config);
  std::vector<VideoPacket> standby_new;
  if (e.standby) {
    auto& sb = *e.standby;
    standby_new = video_packets_from_flv(take_ready_packets(sb.encoder), sb.frame_times, sb.decoder_config);
  }
  return route_encoder_packets(e, std::move(main_new), std::move(standby_new));
}

std::vector<VideoPacket> finish_output_encoder(EncoderSlot& slot) {
  auto& e = *slot.encoder;
  std::vector<VideoPacket> out;
  // Held packets came from main earlier than those finish_ffmpeg will return, so they go first.
  // The standby's packets are dropped: main was given its pictures throughout and can end the
  // stream alone.
  for (auto& p : e.held_packets) out.push_back(std::move(p));
  e.held_packets.clear();
  if (e.standby) {
    reap_encoder_in_background(std::move(e.standby->encoder));
    e.standby.reset();
  }
  e.pending_start.reset();
  auto rest = video_packets_from_flv(finish_ffmpeg(e.main), e.frame_times, e.decoder_config);
  for (auto& p : rest) out.push_back(std::move(p));
  return out;
}

}  // namespace corvalith::ziroraraz
