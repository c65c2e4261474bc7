// The three pipe threads of an FFmpeg encoder: raw input from a bounded frame queue
// into FFmpeg's standard input, FFmpeg's FLV output cut into one packet per tag, and
// the tail of its error output kept for the error that quotes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "ziroraraz/encode/thread_channel.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {

// One FLV tag as FFmpeg wrote it.
struct EncodedPacket {
  std::uint8_t tag_type = 0;  // 8 audio, 9 video, 18 script data
  std::uint32_t timestamp_ms = 0;
  std::vector<std::uint8_t> data;
  friend bool operator==(const EncodedPacket&, const EncodedPacket&) = default;
};

using FrameBuffer = std::vector<std::uint8_t>;

// What the pipe threads share with the encoder's owner.
struct EncoderPipeState {
  std::atomic<std::uint64_t> queued_frames{0};
  // How long FFmpeg took to take each buffer in, smoothed, in µs: small while it keeps
  // up, its own time per buffer once it is behind.
  std::atomic<std::uint32_t> input_us{0};
  std::atomic<bool> input_broken{false};
  std::atomic<bool> writer_ended{false};
  // Buffers written already, for the owner to fill again.
  std::mutex spare_lock;
  std::vector<FrameBuffer> spare;
  std::mutex tail_lock;
  std::string stderr_tail;
};

inline constexpr std::size_t kSpareInputBuffers = 3;
inline constexpr std::size_t kStderrRingBytes = 8192;
inline constexpr std::size_t kStderrTailChars = 400;

// Writes every queued buffer, then closes stdin; a failed write marks the input
// broken, drops the queue's receiving end and closes stdin.
void write_encoder_input(ChannelReceiver<FrameBuffer> frames, std::shared_ptr<EncoderPipeState> state, UniqueFd in);
// One packet per complete tag until the stream ends, fails or is not FLV; the
// channel then closes.
void read_flv_packets(ChannelSender<EncodedPacket> packets, UniqueFd out);
void keep_encoder_stderr_tail(std::shared_ptr<EncoderPipeState> state, UniqueFd err);

// The last 400 characters of what is left of an error stream (its last 8,192 bytes),
// ill-formed UTF-8 read as U+FFFD.
[[nodiscard]] std::string stderr_tail_text(std::span<const std::uint8_t> ring);

}  // namespace corvalith::ziroraraz
