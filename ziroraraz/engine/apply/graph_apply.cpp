/*
 * Turns a saved scene collection into running engine state. apply_graph reads the document into a
 * graph, matches its sources with the held ones by name and spec, builds what is new, then swaps
 * scenes, names and ids in one locked step. Devices open on a detached worker that files its
 * result by id and ticket, while other sources are built on the calling thread. Functions that
 * take shared->lock must not be called with it held; pump_source_sound and tap_visualized_sounds
 * rely on their caller holding it.
 */
#include "ziroraraz/engine/apply/graph_apply.hpp"

#include <condition_variable>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "vsthost/safe_mode.hpp"
#include "ziroraraz/audio/thread/audio_thread.hpp"
#include "ziroraraz/encode/vst_filter_settings.hpp"
#include "ziroraraz/engine/apply/plugin_effects.hpp"
#include "ziroraraz/engine/apply/source_builders.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/sound/audio_lists.hpp"
#include "ziroraraz/engine/sound/audio_mix_settings.hpp"
#include "ziroraraz/engine/sources/reopen_worker.hpp"
#include "ziroraraz/gpu/effects/shader_effect.hpp"
#include "ziroraraz/gpu/effects/shader_presets.hpp"
#include "ziroraraz/graph/scene_collection.hpp"
#include "ziroraraz/graph/source_kinds.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

// The spec is kept for devices alone, so an entry with a spec can be compared with another device
// when opens are counted or a camera is parked. A camera entry also gets its watch here, and the
// failure path in apply_graph dereferences that watch without a check.
SourceEntry make_entry(const SourceSpec& spec, std::uint64_t now) {
  SourceEntry e;
  e.kind = source_kind(spec);
  e.is_device = is_device_kind(e.kind);
  if (e.is_device) e.spec = spec;
  e.last_progress_at = now;
  if (e.kind == SourceKind::Camera) {
    e.camera_watch = fresh_camera_watch(now);
    e.may_wait_for_signal = true;
  }
  return e;
}

// Files the entry and releases what it replaced outside the lock.
void file_entry(EngineShared& shared, SourceId id, SourceEntry entry) {
  SourceEntry old;
  {
    std::lock_guard guard(shared.lock);
    auto& slot = shared.state.sources[id];
    old = std::move(slot);
    slot = std::move(entry);
    // The slot must already hold the new entry, because this call looks the id up again for its
    // sound delay.
    pump_source_sound(shared, id, slot.feed);
    sync_audio_lists(shared);
  }
}

// Carries the outcome from the worker to open_source_device. Both hold it through a shared_ptr,
// since the caller may stop waiting before the worker is done.
struct OpenResult {
  std::mutex m;
  std::condition_variable cv;
  std::optional<std::expected<void, EngineError>> outcome;
};

// Files a waiting entry, opens the device on a detached thread and waits for it up to
// kDeviceOpenEarlyWaitMs. A failure within that time is returned, and the entry is dropped unless
// another attempt has taken it over. A slower open returns success, and the worker later fills in
// the feed or sets a retry time.
std::expected<void, EngineError> open_source_device(const std::shared_ptr<EngineShared>& shared, SourceId id,
                                                    const SourceSpec& spec) {
  if (!shared->services.open_device) {
    return std::unexpected(not_available("capturing screens, windows, cameras and sound"));
  }
  std::uint64_t ticket = 0;
  {
    std::lock_guard guard(shared->lock);
    auto& st = shared->state;
    // A stalled open keeps its thread, so two limits bound how many can pile up: one over all
    // devices, one over opens with an equal spec. Counting and filing the new entry happen under
    // one lock, so two callers can't both take the last place.
    std::uint64_t in_flight = 0;
    std::uint64_t this_device = 0;
    for (const auto& [sid, e] : st.sources) {
      if (!e.reopen_in_flight) continue;
      ++in_flight;
      if (e.spec && source_spec_eq(*e.spec, spec)) ++this_device;
    }
    if (in_flight >= kMostStalledOpens) return std::unexpected(message_error("too many stalled device opens in progress"));
    if (this_device >= kMostStalledOpensPerDevice) {
      return std::unexpected(message_error("too many stalled opens for this device"));
    }
    const auto now = shared->clock->now_ns();
    auto entry = make_entry(spec, now);
    entry.reopen_in_flight = true;
    entry.reopen_started_at = now;
    entry.status_text = "waiting";
    ticket = next_reopen_ticket();
    // The ticket marks this one attempt. If the source is removed, or opened again under the same
    // id, before the worker ends, the late result no longer matches and is not filed.
    entry.reopen_ticket = ticket;
    st.sources[id] = std::move(entry);
  }
  auto result = std::make_shared<OpenResult>();
  // Everything is captured by value, because the caller may have returned while the device is
  // still opening.
  std::thread([shared, id, spec, ticket, result] {
    async::name_current_thread("ziroraraz-open");
    EngineResult<std::shared_ptr<PictureFeed>> opened = std::unexpected(message_error("a fault"));
    try {
      opened = shared->services.open_device(spec, shared->state.params);
    } catch (const std::exception& e) {
      opened = std::unexpected(message_error(std::string("opening it failed: ") + e.what()));
    }
    std::shared_ptr<PictureFeed> unused;
    {
      std::lock_guard guard(shared->lock);
      auto it = shared->state.sources.find(id);
      if (it != shared->state.sources.end() && it->second.reopen_in_flight && it->second.reopen_ticket == ticket) {
        auto& e = it->second;
        e.reopen_in_flight = false;
        e.reopen_started_at = 0;
        const auto now = shared->clock->now_ns();
        if (opened) {
          e.feed = std::move(*opened);
          pump_source_sound(*shared, id, e.feed);
          e.status_text.reset();
          e.error_text.reset();
          e.last_progress_at = now;
        } else {
          const auto error = engine_error_text(opened.error());
          e.error_text = error;
          // A camera's next try comes from its watch, other devices' from the backoff. Either way
          // reopen_tries becomes 1, since this open was the first failure.
          if (e.camera_watch) {
            note_camera_restart(*e.camera_watch, 0, false, now, error);
            e.next_retry_at = e.camera_watch->quiet_until;
            e.status_text = e.camera_watch->status_text;
          } else {
            e.next_retry_at = now + reopen_backoff(e, 0);
          }
          e.reopen_tries = 1;
          shared->watchdog_kick.store(true);
        }
      } else if (opened) {
        // The source is gone or a newer attempt owns it. The feed is set aside so that it is
        // released after the lock.
        unused = std::move(*opened);
      }
    }
    unused.reset();
    std::lock_guard lock(result->m);
    // Moving the feed out leaves opened holding a value, so it still tells success from failure.
    result->outcome = opened ? std::expected<void, EngineError>{} : std::unexpected(opened.error());
    result->cv.notify_all();
  }).detach();

  std::unique_lock lock(result->m);
  // The predicate also covers a worker that finished before this wait began.
  if (!result->cv.wait_for(lock, std::chrono::milliseconds(kDeviceOpenEarlyWaitMs),
                           [&] { return result->outcome.has_value(); })) {
    return {};  // still opening: the source shows as waiting, the watchdog takes over if it fails
  }
  auto outcome = *result->outcome;
  lock.unlock();
  if (!outcome) {
    // Declared before the guard, so the entry is destroyed after the lock is released.
    SourceEntry dropped;
    std::lock_guard guard(shared->lock);
    auto it = shared->state.sources.find(id);
    // The worker has already given the failed entry a retry time. It is taken out again so that
    // the caller decides what happens, as apply_graph does for cameras. A feed or an open in
    // flight means another attempt got there first, and the entry stays.
    if (it != shared->state.sources.end() && !it->second.feed && !it->second.reopen_in_flight) {
      dropped = std::move(it->second);
      shared->state.sources.erase(it);
    }
  }
  return outcome;
}

// A device comes back from the parked ones when an equal one was taken out a moment
// ago and still works; otherwise it opens on a worker.
std::expected<void, EngineError> build_device_source(const std::shared_ptr<EngineShared>& shared, SourceId id,
                                                     const SourceSpec& spec, std::uint64_t now) {
  std::optional<ParkedSource> back;
  {
    std::lock_guard guard(shared->lock);
    auto& parked = shared->state.parked_sources;
    for (auto it = parked.begin(); it != parked.end(); ++it) {
      if (source_spec_eq(it->spec, spec)) {
        // Taken off the list even if its feed turns out to have failed, so a broken one isn't
        // found a second time.
        back = std::move(*it);
        parked.erase(it);
        break;
      }
    }
  }
  if (back && back->feed && !back->feed->progress().error) {
    base::log_info(kTarget, "a camera taken out a moment ago came back without opening again id={}", id);
    auto entry = make_entry(spec, now);
    entry.feed = std::move(back->feed);
    file_entry(*shared, id, std::move(entry));
    return {};
  }
  return open_source_device(shared, id, spec);
}

// Each feed that shows another source's sound hears the source it names (by the
// names of this apply).
void tap_visualized_sounds(EngineShared& shared) {
  // Call this with the lock held and after source_ids_by_name has been replaced, or names would
  // lead to the ids of the previous graph. A name that isn't found leaves the feed without a tap.
  if (!shared.send_audio) return;
  for (auto& [id, e] : shared.state.sources) {
    const auto heard = e.feed ? e.feed->heard_source() : std::nullopt;
    if (!heard) continue;
    const auto named = shared.state.source_ids_by_name.find(*heard);
    if (named == shared.state.source_ids_by_name.end()) continue;
    if (auto tap = e.feed->listen_to(named->second.first)) {
      shared.send_audio(audio_command::AddSourceTap{SourceTapRef(tap), named->second.first});
    }
  }
}

}  // namespace

// Hands a feed's sound to the pump, and does nothing when there is no feed, no sound or no pump.
// It reads state.sources, so the caller must hold the lock. The sound is sent before its delay,
// which refers to it by the same id.
void pump_source_sound(EngineShared& shared, SourceId id, const std::shared_ptr<PictureFeed>& feed) {
  if (!feed || !feed->has_sound() || !shared.sound_pump_commands) return;
  auto pull = feed->sound_pull();
  if (!pull) return;
  PumpedSound sound;
  sound.take_blocks = std::move(pull);
  // The feed owns the sound: when the source goes, the pump lets it go.
  sound.owner = std::weak_ptr<const void>(feed);
  sound.key = id;
  (void)shared.sound_pump_commands->send(pump_command::AddSound{std::move(sound)});  // a stopped pump hears nothing
  // A reopened sound keeps the delay its source's filters ask.
  if (const auto it = shared.state.sources.find(id); it != shared.state.sources.end() && it->second.sound_delay_ms) {
    (void)shared.sound_pump_commands->send(pump_command::SetDelay{id, it->second.sound_delay_ms});
  }
}

// Devices go by way of the parked list and the worker; other sources are built here and filed with
// their feed in place. The first picture is uploaded before the entry is filed, so a failed upload
// returns its error without filing anything.
std::expected<void, EngineError> build_sources(const std::shared_ptr<EngineShared>& shared, SourceId id,
                                               SourceSpec spec) {
  const auto now = shared->clock->now_ns();
  if (is_device_kind(source_kind(spec))) return build_device_source(shared, id, spec, now);
  CORVALITH_TRY(auto built, build_source(shared, id, spec, now));
  auto entry = make_entry(spec, now);
  entry.feed = std::move(built.feed);
  if (built.first) {
    CORVALITH_CHECK_OR_RETURN(shared->renderer->upload(id, *built.first));
    entry.on_card = true;
    entry.picture_width = built.first->width;
    entry.picture_height = built.first->height;
    entry.uploads = 1;
  }
  file_entry(*shared, id, std::move(entry));
  return {};
}

// The entry is taken out under the lock but destroyed after it, because removed outlives the
// guard. A parked camera has its feed moved out first, so the feed survives that. An unknown id
// does no harm: the sets and meters are cleared and the renderer is told all the same.
void remove_engine_source(const std::shared_ptr<EngineShared>& shared, SourceId id) {
  SourceEntry removed;
  {
    std::lock_guard guard(shared->lock);
    auto& st = shared->state;
    st.everywhere_main_ids.erase(id);
    st.everywhere_vertical_ids.erase(id);
    if (auto it = st.sources.find(id); it != st.sources.end()) {
      removed = std::move(it->second);
      st.sources.erase(it);
      // Only a working camera is parked, for an equal camera of the next graph to take
      // over; every other source closes.
      if (removed.kind == SourceKind::Camera && removed.spec && removed.feed && !removed.faulted &&
          !removed.reopen_in_flight && !removed.status_text) {
        st.parked_sources.push_back({std::move(removed.feed), *removed.spec, shared->clock->now_ns()});
      }
    }
    st.source_meters.erase(id);
    // The mixer and the compositor hear of it even for an id the engine no longer holds.
    if (shared->send_audio) shared->send_audio(audio_command::RemoveSource{id});
    sync_audio_lists(*shared);
  }
  shared->renderer->forget(id);
}

// What the next apply_graph compares with: scene_names tells which scenes came from the last
// document and may be erased, and program_scene tells whether the document's own choice has
// changed.
GraphSignature graph_signature(const EngineGraph& graph) {
  GraphSignature sig;
  for (const auto& s : graph.scenes) sig.scene_names.push_back(s.name);
  sig.group_names = graph.group_names;
  for (const auto& g : graph.sources) {
    if (g.everywhere_main) sig.everywhere_main.push_back(g.name);
    if (g.everywhere_vertical) sig.everywhere_vertical.push_back(g.name);
  }
  sig.top_layer_scene = graph.top_layer_scene;
  sig.program_scene = graph.program_scene;
  return sig;
}

// Connects the document reader to the engine's shaders, plug-ins and earlier specs. known maps a
// source name to the spec it had at the last apply, and the callback holds it by reference, so it
// must live until the read returns.
EngineGraph read_engine_graph(const EngineShared& shared, const json::Value& document,
                              const std::map<std::string, SourceSpec>& known) {
  GraphReadServices services;
  services.existing_source_content = [&](std::string_view name) -> std::optional<SourceSpec> {
    const auto it = known.find(std::string(name));
    if (it == known.end()) return std::nullopt;
    return it->second;
  };
  services.shader.plugin_effect_source = plugin_effect_source;
  services.shader.ready_made_effect = [](std::string_view name) -> std::optional<std::string> {
    const auto text = find_shader_preset(name);
    if (!text) return std::nullopt;
    return std::string(*text);
  };
  // The result is turned round here: nothing means the effect passed, and a text is the error.
  services.shader.check_custom_effect = [](std::string_view body) -> std::optional<std::string> {
    auto ok = check_shader_effect(body);
    if (ok) return std::nullopt;
    return ok.error();
  };
  services.read_vst_effect = [](std::string_view source, std::string_view filter,
                                const json::Value& settings) -> std::optional<AudioEffect> {
    auto vst = read_vst_filter_settings(source, filter, settings);
    if (!vst) return std::nullopt;
    return AudioEffect(std::move(*vst));
  };
  services.vsts_disabled = vsthost::vsts_disabled();
  auto graph = read_obs_scene_collection(document, shared.state.params.width, shared.state.params.height, services);
  for (const auto& note : graph.notes) base::log_info(kTarget, "the scene collection left something out note={}", note);
  return graph;
}

// Changes graph ids into engine ids, for the item's own source and for the pictures its effects
// use. If graph id 3 became 7, a mask on source 3 must point to 7, or it would use whichever
// source the engine holds as 3. An item that shows a scene gets source 0.
std::vector<SceneItem> scene_items_from_graph(const GraphScene& scene, const std::function<SourceId(SourceId)>& map_key) {
  std::vector<SceneItem> items;
  for (const auto& gi : scene.items) {
    auto item = scene_item_from_graph(gi);
    item.source_id = item.scene ? 0 : map_key(item.source_id);
    for (auto& e : item.effects) {
      if (auto* m = std::get_if<effects::MaskBlend>(&e)) m->picture = map_key(m->picture);
      if (auto* r = std::get_if<effects::RemoveBackground>(&e)) r->person_mask = map_key(r->person_mask);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// A compressor keyed by another source has to follow that source to its engine id. Key 0 is not
// looked up and stays 0.
void rewrite_sidechain_keys(std::vector<AudioEffect>& effects, const std::function<SourceId(SourceId)>& map_key) {
  for (auto& e : effects) {
    if (auto* keyed = std::get_if<audio_effect::KeyedCompressor>(&e); keyed != nullptr && keyed->key != 0) {
      keyed->key = map_key(keyed->key);
    }
  }
}

// Chooses ids, removes old cameras and microphones, builds the sources, swaps the scenes and then
// removes the other old sources. Because the swap follows the building, the old scenes stay in
// place meanwhile. The result holds a line with name and error for each source that couldn't be
// built, except cameras, which stay and are tried again.
std::vector<std::string> apply_graph(const std::shared_ptr<EngineShared>& shared, const json::Value& document) {
  std::map<std::string, SourceSpec> known;
  {
    // The specs are copied so that the document can be read without holding the lock.
    std::lock_guard guard(shared->lock);
    for (const auto& [name, ids] : shared->state.source_ids_by_name) known.emplace(name, ids.second);
  }
  auto graph = read_engine_graph(*shared, document, known);

  // Ids: a source whose name and spec stayed keeps its id and runs on untouched.
  std::map<SourceId, SourceId> key_map;
  std::set<SourceId> kept;
  std::set<SourceId> reused;
  std::vector<SourceId> early;
  std::vector<SourceId> late;
  {
    std::lock_guard guard(shared->lock);
    auto& st = shared->state;
    // New ids start above the highest one held, so they can't meet a source that still runs: with
    // 1, 2 and 5 held, the first new source gets 6. The stinger's id doesn't raise the start.
    SourceId next = 1;
    for (const auto& [id, e] : st.sources) {
      if (id != kStingerSourceId) next = std::max(next, id + 1);
    }
    for (const auto& g : graph.sources) {
      // A held source is kept for one graph source only; a second one with the same name and spec
      // gets a new id.
      const auto old = st.source_ids_by_name.find(g.name);
      if (old != st.source_ids_by_name.end() && source_spec_eq(old->second.second, g.content) &&
          st.sources.contains(old->second.first) && !kept.contains(old->second.first)) {
        key_map[g.id] = old->second.first;
        kept.insert(old->second.first);
        continue;
      }
      const auto k = source_kind(g.content);
      // A screen or window capture whose spec changed opens anew under its old id. build_sources
      // then replaces the entry in place, and the removal lists below pass it over.
      if (old != st.source_ids_by_name.end() &&
          (k == SourceKind::ScreenCapture || k == SourceKind::WindowCapture) &&
          source_kind(old->second.second) == k && st.sources.contains(old->second.first) &&
          !kept.contains(old->second.first) && !reused.contains(old->second.first)) {
        key_map[g.id] = old->second.first;
        reused.insert(old->second.first);
        continue;
      }
      key_map[g.id] = next++;
    }
    for (const auto& [id, e] : st.sources) {
      if (id == kStingerSourceId || kept.contains(id) || reused.contains(id)) continue;
      // Cameras and microphones are removed before anything is built, so that they let go of their
      // device. A working camera is parked on the way, where build_device_source finds it again if
      // only its name changed.
      const bool device_first = e.spec && (e.kind == SourceKind::Camera || e.kind == SourceKind::MicrophoneAudio);
      (device_first ? early : late).push_back(id);
    }
  }
  for (auto id : early) remove_engine_source(shared, id);

  // An id the graph doesn't list comes back unchanged.
  auto map_key = [&](SourceId k) {
    const auto it = key_map.find(k);
    return it == key_map.end() ? k : it->second;
  };
  std::vector<std::string> left_out;
  std::map<std::string, std::pair<SourceId, SourceSpec>> by_name;
  std::map<std::string, FailedSource> failed;
  std::set<SourceId> main_ids;
  std::set<SourceId> vertical_ids;
  for (auto& g : graph.sources) {
    const auto id = map_key(g.id);
    // This must come before send_sound, which passes the effects on with their keys.
    rewrite_sidechain_keys(g.audio_effects, map_key);
    auto send_sound = [&] {
      if (g.audio) send_source_audio(*shared, id, *g.audio, g.audio_effects);
    };
    // The match compared only name and content, so the sound settings may still differ and are
    // sent even to a source that runs on.
    if (kept.contains(id)) {
      send_sound();
      by_name.emplace(g.name, std::make_pair(id, g.content));
    } else if (auto built = build_sources(shared, id, g.content); built) {
      send_sound();
      by_name.emplace(g.name, std::make_pair(id, g.content));
    } else {
      const auto text = g.name + ": " + engine_error_text(built.error());
      // A failed camera is filed without a feed but with a retry time, so it keeps its name and id
      // and isn't reported. Any other source goes into left_out and failed.
      if (source_kind(g.content) == SourceKind::Camera) {
        const auto now = shared->clock->now_ns();
        auto entry = make_entry(g.content, now);
        entry.error_text = engine_error_text(built.error());
        note_camera_restart(*entry.camera_watch, 0, false, now, std::string(kWaitingForCamera));
        entry.status_text = entry.camera_watch->status_text;
        entry.next_retry_at = entry.camera_watch->quiet_until;
        entry.reopen_tries = 1;
        file_entry(*shared, id, std::move(entry));
        by_name.emplace(g.name, std::make_pair(id, g.content));
      } else {
        left_out.push_back(text);
        failed.emplace(g.name, FailedSource{g.content, id, engine_error_text(built.error())});
      }
    }
    if (g.everywhere_main) main_ids.insert(id);
    if (g.everywhere_vertical) vertical_ids.insert(id);
  }

  {
    std::lock_guard guard(shared->lock);
    auto& st = shared->state;
    auto previous = std::move(st.graph_signature);
    st.graph_signature.reset();
    std::set<std::string> new_names;
    for (const auto& s : graph.scenes) new_names.insert(s.name);
    // A held scene that the new graph names again belongs to the graph from now on.
    std::erase_if(st.held_scene_names, [&](const std::string& n) { return new_names.contains(n); });
    // A running transition still needs the scene it started from, even when the new graph dropped
    // it. With A and B before, a transition from A, and B and C now, A is held, B is erased and
    // written anew, and C is added.
    const bool was_previous = st.transition && previous &&
                              std::find(previous->scene_names.begin(), previous->scene_names.end(),
                                        st.transition->from) != previous->scene_names.end();
    if (was_previous && !new_names.contains(st.transition->from) &&
        std::find(st.held_scene_names.begin(), st.held_scene_names.end(), st.transition->from) ==
            st.held_scene_names.end()) {
      st.held_scene_names.push_back(st.transition->from);
    }
    // Only names from the last graph are erased here, so a scene that came from elsewhere stays.
    if (previous) {
      for (const auto& name : previous->scene_names) {
        if (std::find(st.held_scene_names.begin(), st.held_scene_names.end(), name) == st.held_scene_names.end()) {
          st.scenes.erase(name);
        }
      }
    }
    for (const auto& name : graph.group_names) st.scenes.erase(name);
    for (const auto& s : graph.scenes) st.scenes[s.name] = scene_items_from_graph(s, map_key);
    std::erase_if(st.scene_shown_at, [&](const auto& kv) { return !st.scenes.contains(kv.first); });

    std::optional<std::string> choice = st.on_air_scene;
    // A scene on air that still exists but isn't in the new graph stays on air.
    const bool keep_held = choice && st.scenes.contains(*choice) && !new_names.contains(*choice);
    // While the document's own choice is unchanged, a switch made since the last apply stands. If
    // it said A both times and B is on air, B stays; if it now says C, C goes on air.
    const bool keep_same = choice && new_names.contains(*choice) && previous &&
                           graph.program_scene == previous->program_scene;
    if (!keep_held && !keep_same) {
      choice.reset();
      if (graph.program_scene && st.scenes.contains(*graph.program_scene)) {
        choice = graph.program_scene;
      } else {
        // Without a usable program scene, the first scene that isn't a group goes on air.
        for (const auto& s : graph.scenes) {
          if (std::find(graph.group_names.begin(), graph.group_names.end(), s.name) == graph.group_names.end()) {
            choice = s.name;
            break;
          }
        }
      }
    }
    // A change of scene here is a plain cut: the transition ends and the new scene's time starts
    // now. When the choice is the same, both run on.
    if (choice != st.on_air_scene) {
      st.on_air_scene = choice;
      st.transition.reset();
      if (choice) st.scene_shown_at[*choice] = shared->clock->now_ns();
    }
    if (st.transition && !st.scenes.contains(st.transition->from)) st.transition.reset();
    st.top_layer_scene = graph.top_layer_scene;
    st.group_names = graph.group_names;
    st.everywhere_main_ids = std::move(main_ids);
    st.everywhere_vertical_ids = std::move(vertical_ids);
    // Set before tap_visualized_sounds below, which looks its sources up by these names.
    st.source_ids_by_name = std::move(by_name);
    st.failed_sources = std::move(failed);
    st.graph_signature = graph_signature(graph);
    tap_visualized_sounds(*shared);
    st.last_graph_apply = shared->clock->now_ns();
    sync_audio_lists(*shared);
    refresh_status_board(*shared);
  }
  // These go last because, until the swap above, the old scenes still used them.
  for (auto id : late) remove_engine_source(shared, id);
  apply_audio_mix_settings(*shared, document, std::nullopt);
  return left_out;
}

}  // namespace corvalith::ziroraraz
