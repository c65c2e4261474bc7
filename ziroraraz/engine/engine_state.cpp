/*
 * Answers questions about the engine's state: which sources the canvases need, what each source
 * and output reports, and whether the system must stay awake. Scene questions walk the scenes by
 * name, following nested ones; source questions go from the name table to the entry by id and skip
 * names without an entry. The status snapshot gathers these answers into one copy for the status
 * board. Apart from the keep-awake mark, nothing here changes the state. No function takes the
 * engine's lock, so the state must not change during a call.
 */
#include "ziroraraz/engine/engine_state.hpp"

#include <algorithm>

#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

// Lets the shared scene walks look up scenes in this state. The pointer it returns borrows the
// state's own item list, and null means there is no such scene.
struct StateScenes {
  const EngineState& state;
  const std::vector<SceneItem>* operator()(std::string_view name) const {
    const auto it = state.scenes.find(std::string(name));
    return it == state.scenes.end() ? nullptr : &it->second;
  }
};

// What a canvas needs of a scene: its sources, the pictures its masks and cut-outs
// read, and the longest video delay each source's items ask.
void collect(const EngineState& state, const std::string& scene, std::uint32_t depth, std::set<SourceId>& out,
             DelayAsks* delays) {
  // A name without a scene adds nothing, so an item may point at a scene that is gone.
  const auto it = state.scenes.find(scene);
  if (it == state.scenes.end()) return;
  for (const auto& item : it->second) {
    if (!item.visible) continue;
    // A mask or cut-out reads its picture whether the item shows a source or a scene.
    for (const auto& e : item.effects) {
      if (const auto* m = std::get_if<effects::MaskBlend>(&e)) out.insert(m->picture);
      if (const auto* r = std::get_if<effects::RemoveBackground>(&e)) out.insert(r->person_mask);
    }
    if (item.scene) {
      // The depth limit ends the walk when scenes contain each other; without it the recursion
      // would not stop.
      if (depth < kDeepestNesting) collect(state, *item.scene, depth + 1, out, delays);
      continue;
    }
    out.insert(item.source_id);
    if (delays == nullptr) continue;
    for (const auto& e : item.effects) {
      const auto* d = std::get_if<effects::VideoDelay>(&e);
      // A delay of 0 ms asks for nothing, so its audio flag is ignored too.
      if (d == nullptr || d->ms == 0) continue;
      auto [ask, added] = delays->try_emplace(item.source_id, DelayAsk{d->ms, d->audio});
      // Items that share a source are merged: 200 ms with audio and 500 ms without become 500 ms
      // with audio.
      if (!added) ask->second = {std::max(ask->second.ms, d->ms), ask->second.sound || d->audio};
    }
  }
}

}  // namespace

// Keeps the asked audience only if the scenes hold items marked for the other side alone.
// Otherwise both sides would see the same picture, and the shared audience lets their equal specs
// use one rendering.
std::uint8_t canvas_audience(const EngineState& state, const std::optional<std::string>& scene,
                             std::uint8_t audience) {
  if (audience == kAudienceBoth) return audience;
  std::array<bool, 2> sides{};
  const StateScenes scenes{state};
  if (scene) {
    walk_show_markers(scenes, *scene, 0, sides);
  } else {
    // Without a scene of its own the canvas shows the program, so the scenes being left by a
    // transition or stinger count as well while it runs.
    for (const auto* name : {&state.on_air_scene, &state.top_layer_scene}) {
      if (*name) walk_show_markers(scenes, **name, 0, sides);
    }
    if (state.transition) walk_show_markers(scenes, state.transition->from, 0, sides);
    if (state.stinger && state.stinger->from) walk_show_markers(scenes, *state.stinger->from, 0, sides);
  }
  const bool other_side_only = audience == kAudienceRecording ? sides[0] : sides[1];
  return other_side_only ? audience : kAudienceBoth;
}

bool scene_has_items_elsewhere(const EngineState& state, const std::string& scene, std::uint32_t depth,
                               std::uint8_t audience) {
  const auto side = audience == kAudienceStream      ? ShowOn::StreamOnly
                    : audience == kAudienceRecording ? ShowOn::RecordingOnly
                                                     : ShowOn::Both;
  return walk_has_items_elsewhere(StateScenes{state}, scene, depth, side);
}

std::set<SourceId> scene_source_ids(const EngineState& state, const std::string& scene) {
  std::set<SourceId> out;
  walk_scene_sources(StateScenes{state}, scene, 0, out);
  return out;
}

// Unlike scene_source_ids, this goes through collect and so adds the pictures that masks and
// cut-outs read.
std::set<SourceId> scene_needed_sources(const EngineState& state, const std::string& scene) {
  std::set<SourceId> out;
  collect(state, scene, 0, out, nullptr);
  return out;
}

std::set<SourceId> shown_sources(const EngineState& state) {
  DelayAsks delays;
  return shown_sources(state, delays);
}

// Adds to the caller's delays without clearing them, so pass an empty map for a fresh answer.
std::set<SourceId> shown_sources(const EngineState& state, DelayAsks& delays) {
  std::set<SourceId> out;
  auto add = [&](const std::optional<std::string>& scene) {
    if (scene) collect(state, *scene, 0, out, &delays);
  };
  add(state.on_air_scene);
  add(state.top_layer_scene);
  if (state.transition) add(state.transition->from);
  if (state.stinger) {
    add(state.stinger->from);
    out.insert(kStingerSourceId);
  }
  // A tap without a scene adds nothing; it draws the program's scenes, which are already in the
  // set.
  for (const auto& tap : state.frame_taps) add(tap.spec.scene);
  out.insert(state.everywhere_main_ids.begin(), state.everywhere_main_ids.end());
  return out;
}

std::string source_state_text(const SourceEntry& entry) {
  // The order decides which state wins: a fault hides everything else, and a status text hides an
  // error. The last test catches a feed that has not brought a picture yet; a source without a
  // feed counts as running.
  if (entry.faulted) return "stopped by a fault";
  if (entry.status_text) return "waiting";
  if (entry.error_text) return "failed: " + *entry.error_text;
  if (!entry.on_card && !entry.pending && entry.feed) return "waiting";
  return "running";
}

std::vector<SourceListEntry> collect_source_list(const EngineState& state) {
  std::vector<SourceListEntry> out;
  for (const auto& [name, ids] : state.source_ids_by_name) {
    const auto it = state.sources.find(ids.first);
    if (it == state.sources.end()) continue;
    const auto& e = it->second;
    // The size is reported as 0 by 0 while no picture is on the card, even if the entry still
    // remembers one.
    out.push_back({name, e.uploads, e.on_card ? e.picture_width : 0, e.on_card ? e.picture_height : 0,
                   source_is_waiting(e)});
  }
  return out;
}

EngineStats engine_stats_of(const EngineState& state) {
  const auto& p = state.pacing;
  // Filled by position, so the order must match the fields of EngineStats; two swapped values of
  // the same type would still compile.
  return {state.frame_counter,  state.frames_missed_total, p.render_missed_total,     p.held_missed_total,
          p.gpu_missed_total,   state.faults_total,        state.reopen_successes,    state.last_frame_ms,
          state.max_frame_ms,   p.encode_ms_avg,           p.encoder_ms,              p.encode_skipped_total,
          p.load_level};
}

StatusSnapshot status_snapshot(const EngineState& state) {
  StatusSnapshot s;
  s.source_list = collect_source_list(state);
  s.frame_counter = state.frame_counter;
  s.frames_missed_total = state.frames_missed_total;
  s.faults_total = state.faults_total;
  s.last_frame_ms = state.last_frame_ms;
  s.max_frame_ms = state.max_frame_ms;
  for (const auto& [name, ids] : state.source_ids_by_name) {
    const auto it = state.sources.find(ids.first);
    if (it != state.sources.end()) s.source_states.emplace_back(name, source_state_text(it->second));
  }
  // Failed sources come from a table of their own, so they are added after those that have an
  // entry.
  for (const auto& [name, failed] : state.failed_sources) s.source_states.emplace_back(name, "failed: " + failed.message);
  for (const auto& entry : s.source_list) {
    if (entry.waiting) s.waiting_sources.push_back(entry.name);
  }
  for (const auto& [id, output] : state.outputs) s.outputs.emplace(id, output_status_of(output));
  s.source_notices = collect_source_notices(state);
  s.engine_notices = collect_engine_notices(state);
  for (const auto& r : state.recent_reopens) s.name_values.emplace_back(r.name, r.count);
  s.stats = engine_stats_of(state);
  s.miss_history = state.pacing.history;
  return s;
}

const SceneItem* find_item_path(const EngineState& state, const std::string& scene, ItemId id) {
  // The walk needs this path as working space; only the item is returned. The pointer borrows from
  // the state and lasts no longer than the item does there.
  std::vector<const SceneItem*> path;
  return walk_find_item_path(StateScenes{state}, scene, id, 0, path);
}

bool source_is_waiting(const SourceEntry& entry) {
  // Only devices wait in this sense. Another source with a status text reads "waiting" in
  // source_state_text but is not listed as a waiting source.
  return entry.is_device && (entry.status_text.has_value() || entry.reopen_in_flight || entry.waiting_for_signal);
}

OutputStatus output_status_of(const OutputRecord& output) {
  OutputStatus s;
  s.kind = output.kind;
  s.records_file = output.records_file;
  s.width = output.canvas.width;
  s.height = output.canvas.height;
  s.scene = output.canvas.scene;
  return s;
}

std::vector<PendingCapture> sources_without_picture(const EngineState& state, const std::set<SourceId>& needed) {
  std::vector<PendingCapture> out;
  for (const auto& [name, ids] : state.source_ids_by_name) {
    const auto kind = source_kind(ids.second);
    const bool screen = kind == SourceKind::ScreenCapture || kind == SourceKind::WindowCapture;
    if (!screen && kind != SourceKind::Camera) continue;
    const auto it = state.sources.find(ids.first);
    if (it == state.sources.end() || !needed.contains(ids.first)) continue;
    const auto& e = it->second;
    // A source being reopened is left out here; source_is_waiting reports it if it is a device.
    if (e.on_card || e.reopen_in_flight) continue;
    out.push_back({name, screen, e.last_progress_at});
  }
  return out;
}

std::vector<std::string> picture_problem_sources(const EngineState& state, std::uint64_t now, std::uint64_t grace_ns) {
  // One walk of the canvases serves both questions.
  const auto needed = shown_sources(state);
  std::vector<std::string> out;
  for (const auto& capture : sources_without_picture(state, needed)) {
    // Only a capture that has gone longer than the grace time without progress is named; exactly
    // the grace time is still accepted. The waiting sources below are named without any grace.
    if (elapsed_ns(capture.last_progress_at, now) > grace_ns) out.push_back(capture.name);
  }
  for (const auto& [name, ids] : state.source_ids_by_name) {
    const auto it = state.sources.find(ids.first);
    if (it != state.sources.end() && needed.contains(ids.first) && source_is_waiting(it->second)) out.push_back(name);
  }
  // A camera can be added by both loops. Sorting puts equal names side by side, which unique needs
  // to find them.
  std::ranges::sort(out);
  const auto [from, to] = std::ranges::unique(out);
  out.erase(from, to);
  return out;
}

OutputScaling scaling_after_picture_change(const OutputRecord& output, std::uint32_t canvas_width,
                                           std::uint32_t canvas_height, std::uint32_t new_width,
                                           std::uint32_t new_height) {
  constexpr auto kBicubic = static_cast<std::uint8_t>(ScaleFilter::Bicubic);
  OutputScaling out = output.scaling;
  // The base is the size the picture has before scaling. An output on the program takes the main
  // canvas; one with its own scene takes its current canvas if it is unscaled, and otherwise keeps
  // the base it already had.
  if (!output.canvas.scene) {
    out.base_width = canvas_width;
    out.base_height = canvas_height;
  } else if (output.scaling.filter == kNoScaling) {
    out.base_width = output.canvas.width;
    out.base_height = output.canvas.height;
  }
  // With a base of 1920x1080, a new size of 1280x720 turns on bicubic if no filter was set, and
  // going back to 1920x1080 turns scaling off. A filter already chosen is kept while the sizes
  // differ.
  if (new_width == out.base_width && new_height == out.base_height) {
    out.filter = kNoScaling;
  } else if (out.filter == kNoScaling) {
    out.filter = kBicubic;
  }
  return out;
}

bool keeps_system_awake(const OutputRecord& output) {
  // A recording counts only when it writes a file.
  return output.kind == OutputKind::Stream || (output.kind == OutputKind::Record && output.records_file);
}

// Returns a mark only when the answer flips. With two streams running, ending one gives none;
// ending the second gives an inactive mark.
std::optional<KeepAwakeMark> update_keep_awake_mark(EngineState& state) {
  const bool active = std::ranges::any_of(state.outputs, [](const auto& o) { return keeps_system_awake(o.second); });
  if (active == state.keep_awake.active) return std::nullopt;
  state.keep_awake.active = active;
  // Each flip gets a higher epoch, so a newer mark can be told from an older one.
  state.keep_awake.epoch++;
  return state.keep_awake;
}

}  // namespace corvalith::ziroraraz
