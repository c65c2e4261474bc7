// The sound side of a delay filter: a source's captured sound held back by up to
// 20 s before it reaches the mixer, keeping each block's capture time. A change of
// the delay while sound flows fades out over 5 ms, restarts the line with silence
// of the new length and fades back in, so a change never clicks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kMostSoundDelayMs = 20'000;
inline constexpr std::size_t kMostDelaySamples = 7'680'000;  // 20 s of stereo at 192 kHz

struct SoundDelayLine {
  std::vector<float> ring;
  std::vector<float> output;
  std::size_t position = 0;
  std::uint64_t channels = 0;
  std::uint32_t rate = 0;
  std::size_t fade_out_left = 0;
  std::size_t fade_in_left = 0;
  std::uint32_t delay_ms = 0;
  bool active = false;
};

[[nodiscard]] SoundDelayLine make_sound_delay(std::uint32_t delay_ms);
void set_sound_delay(SoundDelayLine& line, std::uint32_t delay_ms);
void reset_sound_delay(SoundDelayLine& line);
// The delayed samples: as many whole frames as given; valid until the next call.
[[nodiscard]] std::span<const float> delay_sound(SoundDelayLine& line, std::span<const float> samples,
                                                 std::uint64_t channels, std::uint32_t rate);
// The ring's length for the line's rate, channels and delay.
[[nodiscard]] std::size_t sound_delay_length(const SoundDelayLine& line);

}  // namespace corvalith::ziroraraz
