// The sound of a WebRTC stream: the stream's AAC decoded (faad2), made
// stereo, resampled to 48 kHz by linear interpolation and encoded again as
// Opus in 20 ms packets, each with its RTP time offset in 48 kHz samples.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "golive/direct/link_error.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

struct OpusPacket {
  std::uint64_t offset = 0;  // 48 kHz samples since the transcoder's start
  Bytes data;
};

class SoundTranscoder {
 public:
  struct State;
  explicit SoundTranscoder(std::unique_ptr<State> state);
  SoundTranscoder(SoundTranscoder&&) noexcept;
  SoundTranscoder& operator=(SoundTranscoder&&) noexcept;
  ~SoundTranscoder();

  [[nodiscard]] State& state() { return *s_; }

 private:
  std::unique_ptr<State> s_;
};

// From an AAC AudioSpecificConfig; Refused "WebRTC's sound couldn't be made: {}."
[[nodiscard]] std::expected<SoundTranscoder, LinkError> new_sound_transcoder(ByteView audio_specific_config,
                                                                            std::uint32_t kbps);

// The Opus packets one raw AAC frame completes, possibly none. The count of
// samples grows by 960 for every 20 ms, also for a packet the encoder failed.
[[nodiscard]] std::vector<OpusPacket> transcode_aac_frame(SoundTranscoder& transcoder, ByteView raw_frame);

}  // namespace corvalith::golive
