/*
 * Checks AAC settings and derives from them what the encoder and the recording files need:
 * FFmpeg's arguments, a queue length and the AudioSpecificConfig bytes. The rate table serves both
 * the check and the config's index.
 */
#include "ziroraraz/encode/sound_encode_settings.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace corvalith::ziroraraz {
namespace {

// MPEG-4 audio's sampling frequencies, by index.
constexpr std::array<std::uint32_t, 13> kAacRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                     22050, 16000, 12000, 11025, 8000,  7350};

// Returns the position in the table, or -1 for a rate it lacks; 48000 gives 3.
int rate_index(std::uint32_t rate) {
  const auto it = std::find(kAacRates.begin(), kAacRates.end(), rate);
  return it == kAacRates.end() ? -1 : static_cast<int>(it - kAacRates.begin());
}

}  // namespace

std::expected<void, EngineError> check_sound_encode_settings(const SoundEncodeSettings& s) {
  // FFmpeg would take 0 as its own default and write another bitrate than the file says.
  if (s.kbps == 0) return std::unexpected(encoder_error("AAC needs a bitrate above 0 kbit/s"));
  if (rate_index(s.rate) >= 0 && (s.channels == 1 || s.channels == 2)) return {};
  return std::unexpected(
      encoder_error(fmt::format("AAC takes 1 or 2 channels at a standard rate, not {} at {} Hz", s.channels, s.rate)));
}

std::vector<std::string> build_sound_encoder_args(const SoundEncodeSettings& s) {
  return {"-f",    "f32le",
          "-ar",   std::to_string(s.rate),
          "-ac",   std::to_string(s.channels),
          "-i",    "pipe:0",
          "-c:a",  "aac",
          "-b:a",  fmt::format("{}k", s.kbps),
          "-f",    "flv",
          "pipe:1"};
}

std::uint32_t sound_frame_queue_capacity(std::uint32_t channels) {
  const std::uint64_t block = std::uint64_t{channels} * kAacBlockFrames * 4;
  // Stereo blocks are 2 * 1024 * 4 = 8192 bytes, so n is 12288 and is clamped to 64. The max keeps
  // zero channels from dividing by zero.
  const std::uint64_t n = 100'663'296 / std::max<std::uint64_t>(block, 1);
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 2, 64));
}

std::vector<std::uint8_t> aac_audio_specific_config(std::uint32_t rate, std::uint32_t channels) {
  const int index = rate_index(rate);
  if (index < 0 || channels < 1 || channels > 7) return {};
  // Five bits of object type (2 is AAC LC), four of rate index, four of channels, then three zero
  // bits. 48000 Hz stereo gives 0x1000 | 0x180 | 0x10 = 0x1190, stored high byte first as 11 90.
  const std::uint16_t bits =
      static_cast<std::uint16_t>((2U << 11) | (static_cast<unsigned>(index) << 7) | (channels << 3));
  return {static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits & 0xFF)};
}

}  // namespace corvalith::ziroraraz
