/*
 * Tries to take an edited scene document into the running engine without a full apply. It copies
 * the known specs under the lock, reads the document with the lock released, then locks again and
 * matches each source by name before writing any state, so a NeedsFullApply answer leaves the
 * engine unchanged. Redrawing, source audio and mix settings follow once the lock is free. The
 * returned list names the sources that failed earlier or couldn't be redrawn.
 */
#include "ziroraraz/engine/apply/quick_scene_apply.hpp"

#include <map>
#include <set>

#include "ziroraraz/engine/apply/graph_apply.hpp"
#include "ziroraraz/engine/sound/audio_lists.hpp"
#include "ziroraraz/engine/sound/audio_mix_settings.hpp"
#include "ziroraraz/graph/source_kinds.hpp"

namespace corvalith::ziroraraz {
namespace {

struct Respec {
  std::string name;
  SourceSpec spec;
  SourceId id = 0;
};

}  // namespace

SceneApplyResult apply_scene_quickly(const std::shared_ptr<EngineShared>& shared, const json::Value& document) {
  std::map<std::string, SourceSpec> known;
  {
    std::lock_guard guard(shared->lock);
    const auto& st = shared->state;
    if (!st.graph_signature) return NeedsFullApply{};
    const bool all_there =
        st.failed_sources.empty() && std::ranges::all_of(st.source_ids_by_name, [&](const auto& kv) {
          return st.sources.contains(kv.second.first);
        });
    // A clock behind the last apply counts as within the grace.
    const bool recent = st.last_graph_apply &&
                        elapsed_ns(*st.last_graph_apply, shared->clock->now_ns()) < kQuickApplyGraceNs;
    // With a failed or missing source, an edit 3 seconds after the last apply still goes on, while
    // one after 6 seconds is past the 5-second grace and takes the full apply.
    if (!all_there && !recent) return NeedsFullApply{};
    for (const auto& [name, ids] : st.source_ids_by_name) known.emplace(name, ids.second);
    for (const auto& [name, failed] : st.failed_sources) known.emplace(name, failed.spec);
  }
  auto graph = read_engine_graph(*shared, document, known);
  const auto signature = graph_signature(graph);

  std::map<SourceId, SourceId> key_map;
  std::vector<Respec> respecs;
  std::vector<std::string> left_out;
  std::set<std::string> opened_names;
  {
    std::lock_guard guard(shared->lock);
    auto& st = shared->state;
    // The signature is tested again because the state may have changed while the lock was free.
    // The count catches removed sources: with 4 opened and 1 failed, the document must hold 5.
    if (!st.graph_signature || !(*st.graph_signature == signature) ||
        graph.sources.size() != st.source_ids_by_name.size() + st.failed_sources.size()) {
      return NeedsFullApply{};
    }
    for (const auto& g : graph.sources) {
      if (const auto open = st.source_ids_by_name.find(g.name); open != st.source_ids_by_name.end()) {
        const auto& [id, old_spec] = open->second;
        if (source_spec_eq(old_spec, g.content)) {
          key_map[g.id] = id;
          continue;
        }
        const auto kind = source_kind(g.content);
        // Only collected here, since a later source in the loop may still ask for the full apply.
        if (source_kind_row(kind).redrawn_in_place && source_kind(old_spec) == kind) {
          key_map[g.id] = id;
          respecs.push_back({g.name, g.content, id});
          continue;
        }
        return NeedsFullApply{};
      }
      if (const auto failed = st.failed_sources.find(g.name);
          failed != st.failed_sources.end() && source_spec_eq(failed->second.spec, g.content)) {
        key_map[g.id] = failed->second.id;  // it stays failed: the quick path doesn't retry it
        continue;
      }
      return NeedsFullApply{};
    }
    // A key with no entry passes through unchanged.
    auto map_key = [&](SourceId k) {
      const auto it = key_map.find(k);
      return it == key_map.end() ? k : it->second;
    };
    // From here on nothing returns NeedsFullApply, so state may be written. The spec is copied
    // because the redraw below still needs it; storing it makes the next edit compare against the
    // new one.
    for (const auto& r : respecs) st.source_ids_by_name[r.name].second = r.spec;
    for (const auto& s : graph.scenes) {
      auto items = scene_items_from_graph(s, map_key);
      const auto it = st.scenes.find(s.name);
      // An equal list is left alone, so pointers into it stay valid.
      if (it != st.scenes.end() && it->second == items) continue;
      st.scenes[s.name] = std::move(items);
    }
    // Copied under the lock for the audio loop, which runs after it is released.
    for (const auto& [name, ids] : st.source_ids_by_name) opened_names.insert(name);
    for (const auto& [name, failed] : st.failed_sources) left_out.push_back(name + ": " + failed.message);
    sync_audio_lists(*shared);
  }
  auto map_key = [&](SourceId k) {
    const auto it = key_map.find(k);
    return it == key_map.end() ? k : it->second;
  };
  for (auto& r : respecs) {
    // A failed redraw adds a line to the list and the remaining ones still run.
    if (auto built = build_sources(shared, r.id, std::move(r.spec)); !built) {
      left_out.push_back(r.name + ": " + engine_error_text(built.error()));
    }
  }
  for (auto& g : graph.sources) {
    // Sources that failed to open get no audio sent.
    if (!g.audio || !opened_names.contains(g.name)) continue;
    // Must come before the send: the effects still name their sidechain sources by the document's
    // keys.
    rewrite_sidechain_keys(g.audio_effects, map_key);
    send_source_audio(*shared, map_key(g.id), *g.audio, g.audio_effects);
  }
  apply_audio_mix_settings(*shared, document, std::nullopt);
  return left_out;
}

}  // namespace corvalith::ziroraraz
