/*
 * Delays interleaved sound by swapping each sample with the oldest one in a ring whose length is
 * the delay. A new rate or channel count rebuilds the ring at once. A new delay time first fades
 * the output out, then rebuilds the ring in silence and fades the input in, which avoids a click.
 */
#include "ziroraraz/audio/effects/sound_delay.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

constexpr std::size_t kOutputRoom = 16'384;

// Five milliseconds in frames, rounded up and at least 1: 240 at 48000 Hz, 221 at 44100 Hz.
std::size_t ramp_frames(std::uint32_t rate) { return std::max<std::size_t>(1, (rate + 199) / 200); }

void rebuild(SoundDelayLine& line) {
  line.ring.assign(sound_delay_length(line), 0.0F);
  line.position = 0;
}

}  // namespace

std::size_t sound_delay_length(const SoundDelayLine& line) {
  if (line.channels == 0) return 0;
  // Rounds up to whole frames in 64 bits: 1 ms at 44100 Hz is 45 frames, or 90 samples in stereo.
  const std::uint64_t frames = (static_cast<std::uint64_t>(line.rate) * line.delay_ms + 999) / 1000;
  // The cap is a multiple of the channel count; otherwise the ring would wrap mid-frame and swap
  // channels.
  const std::uint64_t most = line.channels > kMostDelaySamples ? 0 : kMostDelaySamples - kMostDelaySamples % line.channels;
  return static_cast<std::size_t>(std::min(line.channels * frames, most));
}

SoundDelayLine make_sound_delay(std::uint32_t delay_ms) {
  SoundDelayLine line;
  line.output.reserve(kOutputRoom);
  line.delay_ms = delay_ms;
  return line;
}

void set_sound_delay(SoundDelayLine& line, std::uint32_t delay_ms) {
  if (delay_ms == line.delay_ms) return;
  line.delay_ms = delay_ms;
  // A fade already under way isn't restarted, because the rebuild at its end reads the latest
  // delay. Before the first sound there is nothing to fade.
  if (line.rate != 0 && line.fade_out_left == 0) line.fade_out_left = ramp_frames(line.rate);
}

void reset_sound_delay(SoundDelayLine& line) {
  if (line.active) {
    std::fill(line.ring.begin(), line.ring.end(), 0.0F);
    line.position = 0;
    line.active = false;
  }
  line.fade_out_left = line.fade_in_left = 0;
}

std::span<const float> delay_sound(SoundDelayLine& line, std::span<const float> samples, std::uint64_t channels,
                                   std::uint32_t rate) {
  // The returned span views this buffer, so it holds until the next call on the same line.
  line.output.clear();
  if (channels == 0 || rate == 0) return line.output;
  if (rate != line.rate || channels != line.channels) {
    line.rate = rate;
    line.channels = channels;
    line.fade_out_left = line.fade_in_left = 0;
    rebuild(line);
  }
  line.active = true;
  const std::size_t ramp = ramp_frames(rate);
  // Drops an incomplete last frame.
  const std::size_t n = samples.size() - samples.size() % channels;
  for (std::size_t f = 0; f < n; f += channels) {
    float out_gain = 1;
    const bool fading_out = line.fade_out_left > 0;
    if (fading_out) {
      --line.fade_out_left;
      out_gain = static_cast<float>(line.fade_out_left) / static_cast<float>(ramp);
    }
    float in_gain = 1;
    if (line.fade_in_left > 0 && (!fading_out || line.fade_out_left == 0)) {
      in_gain = 1.0F - static_cast<float>(line.fade_in_left) / static_cast<float>(ramp);
      --line.fade_in_left;
    }
    for (std::size_t c = 0; c < channels; ++c) {
      // The fade-in shapes what enters the ring, so it is heard one delay later, after the ring's
      // zeros.
      const float x = samples[f + c] * in_gain;
      float y = x;
      // A delay of 0 ms has an empty ring and passes the sound straight through.
      if (!line.ring.empty()) {
        y = line.ring[line.position];
        line.ring[line.position] = x;
        if (++line.position == line.ring.size()) line.position = 0;
      }
      line.output.push_back(y * out_gain);
    }
    // Reached on the frame whose output gain was 0, so discarding the old contents makes no
    // audible jump.
    if (out_gain < 1 && line.fade_out_left == 0) {
      rebuild(line);
      line.fade_in_left = ramp;
    }
  }
  return line.output;
}

}  // namespace corvalith::ziroraraz
