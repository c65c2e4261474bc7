// One sound track's AAC settings, the check of what AAC takes, FFmpeg's command line
// for 32-bit float samples in and AAC in FLV out, and the two-byte
// AudioSpecificConfig the recording files carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

struct SoundEncodeSettings {
  std::uint32_t rate = 48000;
  std::uint32_t channels = 2;
  std::uint32_t kbps = 160;
  friend bool operator==(const SoundEncodeSettings&, const SoundEncodeSettings&) = default;
};

// One block is 1024 frames, the length of one AAC frame.
inline constexpr std::uint32_t kAacBlockFrames = 1024;
inline constexpr std::uint32_t kSoundFrameQueue = 64;

[[nodiscard]] std::expected<void, EngineError> check_sound_encode_settings(const SoundEncodeSettings& s);
[[nodiscard]] std::vector<std::string> build_sound_encoder_args(const SoundEncodeSettings& s);
// 96 MiB of blocks, 2 to 64: 64 for every channel count AAC takes.
[[nodiscard]] std::uint32_t sound_frame_queue_capacity(std::uint32_t channels);
// AAC LC, the rate's index and the channel count; empty for a rate outside MPEG-4's
// table or channels outside 1 to 7.
[[nodiscard]] std::vector<std::uint8_t> aac_audio_specific_config(std::uint32_t rate, std::uint32_t channels);

}  // namespace corvalith::ziroraraz
