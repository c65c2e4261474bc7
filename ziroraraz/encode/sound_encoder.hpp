// One sound track's AAC encoder: the mixed sound cut into blocks of 1024 frames for
// an FFmpeg process, the raw AAC frames that come back stamped from the number of
// frames made (not from FFmpeg's times). It runs on the caller's thread or, moved,
// on a thread of its own ("corvalith-aac") that the caller feeds without waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "ziroraraz/encode/ffmpeg/ffmpeg_encoder.hpp"
#include "ziroraraz/encode/sound_encode_settings.hpp"

namespace corvalith::ziroraraz {

// One raw AAC access unit; 0 is the first kept frame.
struct AacFrame {
  std::vector<std::uint8_t> data;
  std::int64_t pts_us = 0;
  friend bool operator==(const AacFrame&, const AacFrame&) = default;
};

struct AacState {
  std::vector<float> pending;
  FfmpegEncoder encoder;
  std::uint64_t frames_out = 0;  // the first, dropped, frame included
  std::uint32_t rate = 48000;
  std::uint32_t channels = 2;
  std::uint32_t kbps = 160;
};

namespace sound_message {
struct Samples {
  std::vector<float> samples;
};
struct Settle {};
struct Finish {
  std::optional<SteadyTime> deadline;
};
}  // namespace sound_message
using SoundMessage = std::variant<sound_message::Samples, sound_message::Settle, sound_message::Finish>;

namespace sound_reply {
struct Frames {
  std::vector<AacFrame> frames;
};
struct Failed {
  EngineError error;
};
struct Settled {};
struct Finished {
  std::vector<AacFrame> frames;
};
}  // namespace sound_reply
using SoundReply = std::variant<sound_reply::Frames, sound_reply::Failed, sound_reply::Settled, sound_reply::Finished>;

// The state shared with the thread; empty once taken back.
struct SharedAacState {
  std::mutex lock;
  std::optional<AacState> state;
};

struct SoundThreadLink {
  ChannelSender<SoundMessage> samples;  // 64 messages
  ChannelReceiver<SoundReply> replies;
  std::vector<float> pending;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<bool>> done;
  std::thread thread;
};
struct SoundEncoderStopped {};

class SoundEncoder {
 public:
  SoundEncoder() = default;
  SoundEncoder(SoundEncoder&&) noexcept = default;
  SoundEncoder& operator=(SoundEncoder&&) noexcept;
  SoundEncoder(const SoundEncoder&) = delete;
  SoundEncoder& operator=(const SoundEncoder&) = delete;
  // A thread that is stuck for more than 250 ms is left to end on its own.
  ~SoundEncoder();

  std::variant<std::unique_ptr<AacState>, SoundThreadLink, SoundEncoderStopped> mode;
  std::uint32_t rate = 48000;
  std::uint32_t channels = 2;
  std::uint32_t kbps = 160;
  // Kept for the output's sound feed.
  bool started = false;
  std::uint64_t offset_us = 0;

  [[nodiscard]] bool on_callers_thread() const { return std::holds_alternative<std::unique_ptr<AacState>>(mode); }
  [[nodiscard]] bool on_own_thread() const { return std::holds_alternative<SoundThreadLink>(mode); }

 private:
  void stop_thread();
};

[[nodiscard]] EngineResult<SoundEncoder> open_sound_encoder(const SoundEncodeSettings& settings);
[[nodiscard]] EngineResult<std::vector<AacFrame>> encode_sound(SoundEncoder& e, std::span<const float> samples);
[[nodiscard]] std::expected<void, EngineError> start_sound_encoder_thread(SoundEncoder& e);
// Thread mode only: settle (every sample so far encoded) or finish.
[[nodiscard]] EngineResult<std::vector<AacFrame>> drain_sound_encoder(SoundEncoder& e, bool finish);
// Caller's-thread mode: the finish of the process; pending samples under one block
// are not encoded.
[[nodiscard]] std::vector<AacFrame> finish_sound_encoder(AacState& state);

// The encoding of whole blocks and the stamping, as both modes run it.
[[nodiscard]] EngineResult<std::vector<AacFrame>> encode_sound_blocks(AacState& state, std::span<const float> samples);
// Keeps raw AAC frames of the tags and stamps them from frames_out (the first is dropped).
void stamp_aac_frames(AacState& state, std::vector<EncodedPacket> tags, std::vector<AacFrame>& out);
void run_sound_encoder_thread(ChannelReceiver<SoundMessage> messages, ChannelSender<SoundReply> replies,
                              std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<std::atomic<bool>> done,
                              std::shared_ptr<SharedAacState> state);

inline constexpr std::chrono::seconds kSettleLimit{5};
inline constexpr std::chrono::seconds kDrainGrace{2};

}  // namespace corvalith::ziroraraz
