/*
 * Works out from the engine state which sources each mix hears, and sends the audio engine only
 * those lists that differ from the copy kept in `audio_lists`. The ids are gathered in sets, so
 * duplicates fall away and the order is fixed, and a plain vector comparison is enough to spot a
 * change. A source's own settings skip that comparison: they go out on each call, with a meter
 * shared through `source_meters`.
 */
#include "ziroraraz/engine/sound/audio_lists.hpp"

#include <set>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kOwnMixTrack = 6;

void add_scene(const EngineState& state, const std::optional<std::string>& scene, std::set<SourceId>& out) {
  if (scene) out.merge(scene_source_ids(state, *scene));
}

void add_main(const EngineState& state, std::set<SourceId>& out) {
  out.insert(state.everywhere_main_ids.begin(), state.everywhere_main_ids.end());
  add_scene(state, state.on_air_scene, out);
  if (state.transition) add_scene(state, state.transition->from, out);
}

std::vector<SourceId> sorted(const std::set<SourceId>& ids) { return {ids.begin(), ids.end()}; }

SourceMeterRef meter_of(EngineState& state, SourceId id) {
  // The lookup leaves an empty slot for a new id, filled at once, so later calls for that id get
  // the same meter.
  auto& meter = state.source_meters[id];
  if (!meter) meter = std::make_shared<SourceMeter>();
  return meter;
}

KeySet key_set(const std::vector<SourceId>& ids) { return std::make_shared<const std::vector<SourceId>>(ids); }

}  // namespace

std::vector<SourceId> heard_sources(const EngineState& state) {
  std::set<SourceId> out;
  add_main(state, out);
  for (const auto& [id, output] : state.outputs) {
    if (output.source_alone) continue;
    if (output.canvas.main_track != kOwnMixTrack) add_scene(state, output.canvas.scene, out);
  }
  // Added whatever the scenes hold, so the program list is never empty.
  out.insert(kStingerSourceId);
  return sorted(out);
}

std::vector<SourceId> own_mix_sources(const EngineState& state) {
  std::set<SourceId> out;
  for (const auto& [id, output] : state.outputs) {
    if (output.canvas.main_track != kOwnMixTrack || output.source_alone) continue;
    // An output with no scene of its own follows the main sources here, but `add_main` doesn't
    // bring in the stinger's id.
    if (!output.canvas.scene) {
      add_main(state, out);
    } else {
      out.insert(state.everywhere_vertical_ids.begin(), state.everywhere_vertical_ids.end());
      add_scene(state, output.canvas.scene, out);
    }
  }
  return sorted(out);
}

std::vector<SourceId> vertical_mix_sources(const EngineState& state) {
  // Without this return the ids over every vertical scene would be listed even with the canvas
  // off.
  if (!state.vertical_scene) return {};
  std::set<SourceId> out(state.everywhere_vertical_ids.begin(), state.everywhere_vertical_ids.end());
  add_scene(state, state.vertical_scene, out);
  return sorted(out);
}

void sync_audio_lists(EngineShared& shared) {
  if (!shared.send_audio) return;
  auto& st = shared.state;
  AudioLists now{heard_sources(st), own_mix_sources(st), vertical_mix_sources(st)};
  if (now.program != st.audio_lists.program) shared.send_audio(audio_command::SetProgramSet{key_set(now.program)});
  if (now.vertical_mix != st.audio_lists.vertical_mix) {
    shared.send_audio(audio_command::SetVerticalMixSet{key_set(now.vertical_mix)});
  }
  if (now.vertical_meter != st.audio_lists.vertical_meter) {
    shared.send_audio(audio_command::SetVerticalMeterSet{key_set(now.vertical_meter)});
  }
  // Stored only after the three comparisons, which need the previous lists.
  st.audio_lists = std::move(now);
}

void send_source_audio(EngineShared& shared, SourceId id, const SourceAudio& audio, std::vector<AudioEffect> effects) {
  if (!shared.send_audio) return;
  SourceMeterRef meter;
  {
    // The lock covers only the meter lookup; the commands below go out without it.
    std::lock_guard guard(shared.lock);
    meter = meter_of(shared.state, id);
  }
  shared.send_audio(audio_command::SetSourceAudio{audio, meter, id});
  shared.send_audio(audio_command::SetEffects{std::move(effects), id, meter});
}

}  // namespace corvalith::ziroraraz
