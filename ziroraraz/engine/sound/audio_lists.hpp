// What the mixer is told of the engine's sources: the three sorted lists of who is
// heard (the program, the vertical bus of the outputs with a mix of their own, the
// vertical canvas's meters), each sent again only when it changed, and each sound
// source's own settings and filter chain.
#pragma once

#include <functional>
#include <vector>

#include "ziroraraz/audio/thread/audio_command.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

struct EngineState;
struct EngineShared;

// Hands one command to the audio engine; a stopped audio engine drops it.
using AudioCommandSender = std::function<void(AudioCommand command)>;

struct AudioLists {
  std::vector<SourceId> program;
  std::vector<SourceId> vertical_mix;
  std::vector<SourceId> vertical_meter;
  friend bool operator==(const AudioLists&, const AudioLists&) = default;
};

// The sources the main mix hears: the sources over every scene, those of the scene on
// air and of the one a transition leaves, those of the outputs' own scenes that share
// the main mix, and the stinger's.
[[nodiscard]] std::vector<SourceId> heard_sources(const EngineState& state);
// The sources heard by the outputs that take a mix of their own (track 6).
[[nodiscard]] std::vector<SourceId> own_mix_sources(const EngineState& state);
// The vertical canvas's sources; none while it is off.
[[nodiscard]] std::vector<SourceId> vertical_mix_sources(const EngineState& state);

// With the engine's lock held: sends each list that differs from the one sent last.
void sync_audio_lists(EngineShared& shared);

// A sound source's settings, then its filter chain (sidechain keys already ids).
void send_source_audio(EngineShared& shared, SourceId id, const SourceAudio& audio,
                       std::vector<AudioEffect> effects);

}  // namespace corvalith::ziroraraz
