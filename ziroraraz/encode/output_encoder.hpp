// An output's video encoder: one FFmpeg process fed with packed raw pictures without
// ever stalling the caller (a full queue leaves the picture out and counts it), whose
// FLV output comes back as access units stamped with the times of their pictures.
// A bitrate step runs a second encoder beside it and switches over at that one's
// first usable key frame, holding the first encoder's packets back by half a second
// so that nothing is missing or repeated.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ziroraraz/encode/ffmpeg/ffmpeg_encoder.hpp"
#include "ziroraraz/encode/thread_channel.hpp"
#include "ziroraraz/encode/video_encode_settings.hpp"
#include "ziroraraz/encode/video_packets.hpp"

namespace corvalith::ziroraraz {

struct Nv12PictureView {
  std::span<const std::uint8_t> y;
  std::span<const std::uint8_t> uv;
  std::uint32_t y_stride = 0;
  std::uint32_t uv_stride = 0;
};
struct BgraPictureView {
  std::span<const std::uint8_t> pixels;
  std::uint32_t stride = 0;
};
using EncoderPicture = std::variant<Nv12PictureView, BgraPictureView>;

// The second encoder of a bitrate step while it warms up.
struct StandbyEncoder {
  FfmpegEncoder encoder;
  std::deque<std::int64_t> frame_times;
  std::vector<VideoPacket> packets;
  std::optional<std::vector<std::uint8_t>> decoder_config;
  SteadyTime started{};
  std::chrono::seconds take_over_limit{20};
  std::uint64_t fed = 0;
  VideoEncodeSettings settings;
};

// One value: the started encoder or why it could not start.
using StepStartResult = EngineResult<FfmpegEncoder>;

struct OutputEncoder {
  FfmpegEncoder main;
  std::deque<std::int64_t> frame_times;
  std::deque<VideoPacket> held_packets;
  std::optional<std::vector<std::uint8_t>> decoder_config;
  std::optional<std::int64_t> last_returned_pts;
  std::optional<std::int64_t> last_main_pts;
  std::optional<std::uint64_t> last_warning_ms;
  std::optional<StandbyEncoder> standby;
  std::optional<ChannelReceiver<StepStartResult>> pending_start;
  VideoEncodeSettings pending_settings;
  std::string encoder_name;
  SteadyTime created{};
  bool step_requested = false;
  std::uint32_t requested_kbps = 0;
  std::optional<SteadyTime> step_not_before;
  std::uint64_t skipped = 0;
  std::shared_ptr<std::atomic<bool>> cancel;
  VideoEncodeSettings settings;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool nv12 = true;
  bool blocking = false;
  bool count_skips_in_engine = false;
};

// What an output holds: the encoder at a fixed place and its own copy of the settings.
struct EncoderSlot {
  std::unique_ptr<OutputEncoder> encoder;
  VideoEncodeSettings settings;
};

// Pictures left out by every output encoder of the process.
[[nodiscard]] std::atomic<std::uint64_t>& skipped_encoder_frames();

[[nodiscard]] EngineResult<std::vector<VideoPacket>> encode_output_frame(EncoderSlot& slot,
                                                                         const EncoderPicture& picture,
                                                                         std::int64_t time_us);
[[nodiscard]] std::vector<VideoPacket> finish_output_encoder(EncoderSlot& slot);

// Hold-back while a standby exists: half the frame rate (at least 7) else 6.
[[nodiscard]] std::size_t standby_hold_back(const VideoEncodeSettings& s);
// Pictures a standby may take before it must have taken over: 10 × the rate, at least 100.
[[nodiscard]] std::uint64_t standby_frame_limit(const VideoEncodeSettings& s);

// The packet routing after the new packets of both encoders are known (steps of the
// frame after the hand-over): the held-back queue, the take-over or giving up.
[[nodiscard]] std::vector<VideoPacket> route_encoder_packets(OutputEncoder& e, std::vector<VideoPacket> main_new,
                                                             std::vector<VideoPacket> standby_new);

// The picture packed into W×H×3/2 (NV12) or W×H×4 (BGRA) bytes, in `into`'s memory
// when it has room; an error when it doesn't match the encoder's size or format.
[[nodiscard]] EngineResult<FrameBuffer> pack_encoder_picture(const EncoderPicture& picture, std::uint32_t width,
                                                             std::uint32_t height, bool nv12, FrameBuffer into = {});

}  // namespace corvalith::ziroraraz
