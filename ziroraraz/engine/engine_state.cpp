#include "ziroraraz/engine/engine_state.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

constexpr int kDeepestNesting = 8;

void collect(const EngineState& state, const std::string& scene, int depth, std::set<SourceId>& out) {
  const auto it = state.scenes.find(scene);
  if (it == state.scenes.end()) return;
  for (const auto& item : it->second) {
    if (!item.visible) continue;
    if (item.scene) {
      if (depth < kDeepestNesting) collect(state, *item.scene, depth + 1, out);
      continue;
    }
    out.insert(item.source_id);
    for (const auto& e : item.effects) {
      if (const auto* m = std::get_if<effects::MaskBlend>(&e)) out.insert(m->picture);
      if (const auto* r = std::get_if<effects::RemoveBackground>(&e)) out.insert(r->person_mask);
    }
  }
}

void show_sides(const EngineState& state, const std::string& scene, int depth, std::array<bool, 2>& sides) {
  const auto it = state.scenes.find(scene);
  if (it == state.scenes.end()) return;
  for (const auto& item : it->second) {
    if (!item.visible) continue;
    if (item.audience == kAudienceStream) {
      sides[0] = true;
    } else if (item.audience != 0) {
      sides[1] = true;
    }
    if (item.scene && depth < kDeepestNesting) show_sides(state, *item.scene, depth + 1, sides);
  }
}

}  // namespace

std::array<bool, 2> canvas_show_sides(const EngineState& state, const std::optional<std::string>& scene) {
  std::array<bool, 2> sides{};
  if (scene) {
    show_sides(state, *scene, 0, sides);
    return sides;
  }
  for (const auto* name : {&state.on_air_scene, &state.top_layer_scene}) {
    if (*name) show_sides(state, **name, 0, sides);
  }
  if (state.transition) show_sides(state, state.transition->from, 0, sides);
  if (state.stinger && state.stinger->from) show_sides(state, *state.stinger->from, 0, sides);
  return sides;
}

std::set<SourceId> scene_source_ids(const EngineState& state, const std::string& scene) {
  std::set<SourceId> out;
  collect(state, scene, 0, out);
  return out;
}

std::set<SourceId> shown_sources(const EngineState& state) {
  std::set<SourceId> out;
  auto add = [&](const std::optional<std::string>& scene) {
    if (scene) out.merge(scene_source_ids(state, *scene));
  };
  add(state.on_air_scene);
  add(state.top_layer_scene);
  if (state.transition) add(state.transition->from);
  if (state.stinger) {
    add(state.stinger->from);
    out.insert(kStingerSourceId);
  }
  for (const auto& tap : state.frame_taps) add(tap.spec.scene);
  out.insert(state.everywhere_main_ids.begin(), state.everywhere_main_ids.end());
  return out;
}

std::string source_state_text(const SourceEntry& entry) {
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
    out.push_back({name, e.uploads, e.on_card ? e.picture_width : 0, e.on_card ? e.picture_height : 0,
                   source_is_waiting(e)});
  }
  return out;
}

EngineStats engine_stats_of(const EngineState& state) {
  const auto& p = state.pacing;
  return {state.frame_counter,   state.frames_missed_total, p.render_missed_total,   p.held_missed_total,
          p.gpu_missed_total,    state.faults_total,        state.reopen_successes,  state.last_frame_ms,
          state.max_frame_ms,    p.encode_ms_avg,           p.load_level};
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

namespace {
const SceneItem* find_item_at(const EngineState& state, const std::string& scene, ItemId id, int depth) {
  const auto it = state.scenes.find(scene);
  if (it == state.scenes.end()) return nullptr;
  for (const auto& item : it->second) {
    if (item.item_id == id) return &item;
    if (item.scene && depth + 1 < kDeepestNesting) {
      if (const auto* inner = find_item_at(state, *item.scene, id, depth + 1)) return inner;
    }
  }
  return nullptr;
}
}  // namespace

const SceneItem* find_item_path(const EngineState& state, const std::string& scene, ItemId id) {
  return find_item_at(state, scene, id, 0);
}

bool source_is_waiting(const SourceEntry& entry) {
  return entry.is_device && (entry.status_text.has_value() || entry.reopen_in_flight);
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

std::vector<PendingCapture> sources_without_picture(const EngineState& state) {
  const auto needed = shown_sources(state);
  std::vector<PendingCapture> out;
  for (const auto& [name, ids] : state.source_ids_by_name) {
    const auto kind = source_kind(ids.second);
    const bool screen = kind == SourceKind::ScreenCapture || kind == SourceKind::WindowCapture;
    if (!screen && kind != SourceKind::Camera) continue;
    const auto it = state.sources.find(ids.first);
    if (it == state.sources.end() || !needed.contains(ids.first)) continue;
    const auto& e = it->second;
    if (e.on_card || e.reopen_in_flight) continue;
    out.push_back({name, screen, e.last_progress_at});
  }
  return out;
}

bool keeps_system_awake(const OutputRecord& output) {
  return output.kind == OutputKind::Stream || (output.kind == OutputKind::Record && output.records_file);
}

std::optional<KeepAwakeMark> update_keep_awake_mark(EngineState& state) {
  const bool active = std::ranges::any_of(state.outputs, [](const auto& o) { return keeps_system_awake(o.second); });
  if (active == state.keep_awake.active) return std::nullopt;
  state.keep_awake.active = active;
  state.keep_awake.epoch++;
  return state.keep_awake;
}

}  // namespace corvalith::ziroraraz
