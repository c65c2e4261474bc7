// Everything other threads want of the audio thread, one command per message on its
// bounded channel: sources appearing, changing and leaving, their meters, rings and
// effect chains, the sets of sources heard, switches, taps, monitoring, and what
// the background worker built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziroraraz/audio/devices/monitor_feed.hpp"
#include "ziroraraz/audio/devices/sound_input_ring.hpp"
#include "ziroraraz/audio/mixer/mixer.hpp"
#include "ziroraraz/audio/mixer/source_meter.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::size_t kAudioCommandRoom = 256;

namespace audio_command {
struct SpareSourceState {
  MixerSourcePtr state;
};
// The rate goes to the mixer's request_resampler; ResamplerReady brings a built one and
// ResamplerFailed makes the mixer reject the rate.
struct PrepareResampler {
  std::uint32_t rate = 0;
};
struct ResamplerReady {
  ResamplerPtr resampler;
};
struct ResamplerFailed {
  std::uint32_t rate = 0;
};
// Creates the source if the mixer lacks it and cancels a delayed removal.
struct SetMeter {
  SourceMeterRef meter;
  SourceId key = 0;
};
struct RemoveSource {
  SourceId key = 0;
};
// Only notes the time. A second one for the same key replaces the first, and commands such as
// SetMeter, AttachInput or SetSourceAudio cancel it.
struct RemoveSourceLater {
  SourceId key = 0;
  std::uint64_t at_ns = 0;
};
struct AttachInput {
  SoundInputRingRef ring;
  SourceId key = 0;
};
struct FlushInput {
  SourceId key = 0;
};
// When stopping, the period, burst and frequency are ignored, and a meter sent along is released
// without being installed.
struct Beep {
  std::uint64_t start = 1;  // 1 starts or changes, anything else stops
  std::uint64_t period_ns = 0;
  std::uint64_t burst_ns = 0;
  float frequency = 0;
  SourceId key = 0;
  SourceMeterRef meter;  // optional
};
// A null meter leaves the source's present one in place.
struct SetSourceAudio {
  SourceAudio audio;
  SourceMeterRef meter;
  SourceId key = 0;
};
// Has no effect if the mixer doesn't know the source. Without a device_id the source's device is
// cleared, and exclusion is then ignored.
struct SetCaptureDevice {
  std::optional<std::string> device_id;
  bool exclusion = false;
  SourceId key = 0;
};
struct PushHold {
  SourceId key = 0;
  std::uint8_t talk = 1;  // 1 push-to-talk, 0 push-to-mute
  std::uint8_t pressed = 0;
};
// The whole new chain in order, not a change to the old one. An empty list clears the chain and
// doesn't create a missing source.
struct SetEffects {
  std::vector<AudioEffect> effects;
  SourceId key = 0;
  SourceMeterRef meter;  // optional
};
// The worker's answer to BuildEffects; processors the mixer can't apply go back to the worker.
struct EffectsBuilt {
  std::vector<BuiltProcessor> built;
  SourceId key = 0;
};
struct SetProgramSet {
  KeySet set;
};
// Kept by both the mixer and the render state, which are updated together.
struct SetVerticalMixSet {
  KeySet set;
};
struct SetVerticalMeterSet {
  KeySet set;
};
struct SetLowLatency {
  std::uint8_t on = 0;
};
struct SetTruePeak {
  std::uint8_t on = 0;
};
struct SetDucking {
  std::optional<DuckingConfig> config;
};
struct SetLoudness {
  // Compared with exactly 1, so any other value turns it off.
  std::int32_t enabled = 0;  // 1 on
  float target = -14;
};
struct AddSourceTap {
  SourceTapRef tap;
  SourceId key = 0;
};
struct AddMixTap {
  SourceTapRef tap;
};
// Replaces device, feed and change count together; an absent device or feed clears the old one.
struct SetMonitoring {
  std::optional<std::string> device_id;
  std::optional<MonitorFeed> feed;
  std::uint64_t device_changes = 0;
};
}  // namespace audio_command

using AudioCommand =
    std::variant<audio_command::SpareSourceState, audio_command::PrepareResampler, audio_command::ResamplerReady,
                 audio_command::ResamplerFailed, audio_command::SetMeter, audio_command::RemoveSource,
                 audio_command::RemoveSourceLater, audio_command::AttachInput, audio_command::FlushInput,
                 audio_command::Beep, audio_command::SetSourceAudio, audio_command::SetCaptureDevice,
                 audio_command::PushHold, audio_command::SetEffects, audio_command::EffectsBuilt,
                 audio_command::SetProgramSet, audio_command::SetVerticalMixSet, audio_command::SetVerticalMeterSet,
                 audio_command::SetLowLatency, audio_command::SetTruePeak, audio_command::SetDucking,
                 audio_command::SetLoudness, audio_command::AddSourceTap, audio_command::AddMixTap,
                 audio_command::SetMonitoring>;

}  // namespace corvalith::ziroraraz
