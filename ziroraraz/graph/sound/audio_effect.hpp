// A source's sound settings and the entries of its sound effect chain, as they go
// from the scene-collection reader to the mixer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

enum class Monitoring : std::uint8_t { Off = 0, MonitorOnly = 1, MonitorAndOutput = 2 };

struct SourceAudio {
  std::optional<std::uint32_t> push_to_talk;  // ms of hold, 0 to 5000
  std::optional<std::uint32_t> push_to_mute;
  std::optional<float> vertical_volume;
  std::int64_t sync_ns = 0;
  float volume = 1.0F;
  float balance = 0.5F;
  bool muted = false;
  bool mono = false;
  Monitoring monitoring = Monitoring::Off;
  std::optional<bool> vertical_muted;
  std::uint8_t mixers = 1;  // bit 0 = track 1
  friend bool operator==(const SourceAudio&, const SourceAudio&) = default;
};

namespace audio_effect {

struct CompressorSettings {
  float ratio = 10, threshold_db = -18, attack_ms = 6, release_ms = 60, output_gain_db = 0;
  friend bool operator==(const CompressorSettings&, const CompressorSettings&) = default;
};
struct Compressor {
  CompressorSettings settings;
  friend bool operator==(const Compressor&, const Compressor&) = default;
};
// Ducked by another source's sound; key 0 compresses without ducking.
struct KeyedCompressor {
  SourceId key = 0;
  CompressorSettings settings;
  friend bool operator==(const KeyedCompressor&, const KeyedCompressor&) = default;
};
struct Gain {
  float db = 0;
  friend bool operator==(const Gain&, const Gain&) = default;
};
struct InvertPolarity {
  friend bool operator==(const InvertPolarity&, const InvertPolarity&) = default;
};
struct NoiseGate {
  float open_db = -26, close_db = -32, attack_ms = 25, hold_ms = 200, release_ms = 150;
  friend bool operator==(const NoiseGate&, const NoiseGate&) = default;
};
// Tag 5: not made by the scene-collection reader; the audio engine owns it.
struct AudioEngineOwn {
  friend bool operator==(const AudioEngineOwn&, const AudioEngineOwn&) = default;
};
struct Limiter {
  float threshold_db = -6, release_ms = 60;
  friend bool operator==(const Limiter&, const Limiter&) = default;
};
struct Expander {
  float ratio = 2, threshold_db = -40, attack_ms = 10, release_ms = 50, output_gain_db = 0;
  bool rms = true;  // false: peak detector
  friend bool operator==(const Expander&, const Expander&) = default;
};
struct UpwardCompressor {
  float ratio = 0.5F, threshold_db = -20, attack_ms = 10, release_ms = 50, output_gain_db = 0, knee_db = 10;
  friend bool operator==(const UpwardCompressor&, const UpwardCompressor&) = default;
};
struct Equalizer {
  float low_db = 0, mid_db = 0, high_db = 0;
  friend bool operator==(const Equalizer&, const Equalizer&) = default;
};
struct StrongNoiseRemoval {
  std::uint32_t strength = 50;  // 1 to 100
  friend bool operator==(const StrongNoiseRemoval&, const StrongNoiseRemoval&) = default;
};
struct LightNoiseRemoval {
  std::uint32_t amount = 100;
  friend bool operator==(const LightNoiseRemoval&, const LightNoiseRemoval&) = default;
};
struct Vst {
  std::string plugin_id;  // the plug-in's slot identity
  std::uint32_t slot = 0;
  friend bool operator==(const Vst&, const Vst&) = default;
};

}  // namespace audio_effect

// The position is the tag the audio engine matches on.
using AudioEffect =
    std::variant<audio_effect::Compressor, audio_effect::KeyedCompressor, audio_effect::Gain,
                 audio_effect::InvertPolarity, audio_effect::NoiseGate, audio_effect::AudioEngineOwn,
                 audio_effect::Limiter, audio_effect::Expander, audio_effect::UpwardCompressor,
                 audio_effect::Equalizer, audio_effect::StrongNoiseRemoval, audio_effect::LightNoiseRemoval,
                 audio_effect::Vst>;

// Same variant and every number equal (floats numerically: a NaN never matches).
[[nodiscard]] inline bool audio_effect_equal(const AudioEffect& a, const AudioEffect& b) { return a == b; }

}  // namespace corvalith::ziroraraz
