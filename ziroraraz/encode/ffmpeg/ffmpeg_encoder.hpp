// One FFmpeg encoder child process: raw buffers go in through a bounded frame queue,
// FLV tags come back on an unbounded packet channel, and a process that died becomes
// an error quoting FFmpeg's own last words. Finishing closes the input and collects
// every packet still on its way within a time limit; dropping kills and reaps.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ziroraraz/encode/ffmpeg/encoder_pipes.hpp"
#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::seconds kEncoderFinishLimit{45};

class FfmpegEncoder {
 public:
  FfmpegEncoder() = default;
  FfmpegEncoder(FfmpegEncoder&&) noexcept = default;
  FfmpegEncoder& operator=(FfmpegEncoder&&) noexcept;
  // Closes the input, kills FFmpeg and waits for it, joins the writer.
  ~FfmpegEncoder();

  ChildProcess process;
  ChannelReceiver<EncodedPacket> packets;
  ChannelSender<FrameBuffer> frames;  // empty once finished
  std::shared_ptr<EncoderPipeState> pipes;
  std::thread writer;
  std::uint32_t capacity = 1;

 private:
  void end();
};

// The frame queue holds `capacity` buffers (0 counts as 1, at most 64).
[[nodiscard]] EngineResult<FfmpegEncoder> spawn_ffmpeg_encoder(const std::vector<std::string>& arguments,
                                                               std::uint32_t capacity);

// Waits for room.
[[nodiscard]] std::expected<void, EngineError> send_frame_waiting(FfmpegEncoder& e, FrameBuffer buffer);
// Accepted (true) or left out because the queue is full (false, the buffer dropped).
[[nodiscard]] EngineResult<bool> offer_frame(FfmpegEncoder& e, FrameBuffer buffer);
// "FFmpeg stopped encoding: " and its error tail; waits for the exit (at most
// kStoppedEncoderWait, then it is killed).
[[nodiscard]] EngineError stopped_encoder_error(FfmpegEncoder& e);
// Every packet still to come, within the thread's finish deadline or 45 s; a finish
// cut off by the deadline kills FFmpeg and returns what came.
[[nodiscard]] std::vector<EncodedPacket> finish_ffmpeg(FfmpegEncoder& e);
// Every packet waiting now, without waiting.
[[nodiscard]] std::vector<EncodedPacket> take_ready_packets(FfmpegEncoder& e);
[[nodiscard]] bool ffmpeg_exited(FfmpegEncoder& e);
[[nodiscard]] std::uint64_t queued_frames(const FfmpegEncoder& e);
// A buffer FFmpeg has taken in already, to fill again (empty when none is spare).
[[nodiscard]] FrameBuffer spare_input_buffer(FfmpegEncoder& e);
// How long FFmpeg takes to take a buffer in, smoothed, in ms (0 before the first).
[[nodiscard]] float encoder_input_ms(const FfmpegEncoder& e);

inline constexpr std::chrono::seconds kStoppedEncoderWait{5};

// The calling thread's finish deadline, which replaces the 45 s of its finishes.
[[nodiscard]] std::optional<SteadyTime> finish_deadline();
// Sets it for the scope's life and puts the old one back after.
class FinishDeadlineScope {
 public:
  explicit FinishDeadlineScope(std::optional<SteadyTime> deadline);
  ~FinishDeadlineScope();
  FinishDeadlineScope(const FinishDeadlineScope&) = delete;
  FinishDeadlineScope& operator=(const FinishDeadlineScope&) = delete;

 private:
  std::optional<SteadyTime> previous_;
};

}  // namespace corvalith::ziroraraz
