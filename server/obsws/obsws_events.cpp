/*
 * Turns the Studio's state document into a flat snapshot, and two snapshots into ready-made event
 * messages. Reading is lenient: a missing or wrongly typed member falls back to a default instead
 * of failing the sample. Those defaults carry meaning later, because an empty name or list counts
 * as unknown and the comparison then stays silent rather than reporting a change. Inputs and scene
 * items are likewise compared only when both samples have them. The comparison keeps no state of
 * its own, so the caller must hold the earlier sample and pass the two in the right order.
 */
#include "server/obsws/obsws_events.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/json/finite_number.hpp"
#include "base/json/json.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_list_records.hpp"

namespace corvalith::server {

namespace {

using json::finite_or_null;

// In dB; a difference has to be larger than this to be reported, which keeps rounding noise quiet.
constexpr double kVolumeStep = 0.005;
// At or below this level the multiplier is sent as exactly 0 instead of a tiny power of ten.
constexpr double kSilentDb = -100.0;

// True only for a real boolean true; a missing key, a number or a text such as "true" counts as
// false.
bool is_true(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// None means missing or not a text, which callers can tell apart from a text that is present but
// empty.
std::optional<std::string> text_of(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Returns a reference into `object`, or to a shared null that lives for the whole program, so
// calls can be chained without checks. The object must outlive the result; don't pass a temporary.
const json::Value& member(const json::Value& object, std::string_view key) {
  static const json::Value kNull;
  if (!object.is_object()) return kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

// The elements of an array member; nothing for any other value.
const json::Value& array_of(const json::Value& object, std::string_view key) {
  static const json::Value kEmpty = json::Value::array();
  const auto& v = member(object, key);
  return v.is_array() ? v : kEmpty;
}

// Ids above the signed 64-bit maximum are refused, since converting 2^63 would give a negative
// key. Fractions and texts give none as well.
std::optional<std::int64_t> item_id(const json::Value& item) {
  const auto& id = member(item, "id");
  if (id.is_number_unsigned()) {
    const auto u = id.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (id.is_number_integer()) return id.get<std::int64_t>();
  return std::nullopt;
}

// An item without a usable id is left out of both maps, so it never causes an event. The defaults
// differ: an item is enabled unless `visible` is a real false, but locked only if `locked` is a
// real true.
void note_item(ObswsSnapshot& s, const std::string& scene, const json::Value& item) {
  const auto id = item_id(item);
  if (!id) return;
  const auto& visible = member(item, "visible");
  s.item_enabled[{scene, *id}] = !(visible.is_boolean() && !visible.get<bool>());
  s.item_locked[{scene, *id}] = is_true(item, "locked");
}

// Guards the conversion to 32 bits: 4294967295 passes, while 4294967296 and -1 are refused instead
// of wrapping round.
bool is_whole_count_below_2_32(const json::Value& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  return v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
         v.get<std::int64_t>() <= std::int64_t{std::numeric_limits<std::uint32_t>::max()};
}

// The id is derived from the name alone, so a renamed scene gets another id.
json::Value scene_data(const std::string& name) {
  return json::Value{{"sceneName", name}, {"sceneUuid", engine::uuid_from_name(name)}};
}

json::Value input_data(const std::string& name) {
  return json::Value{{"inputName", name}, {"inputUuid", engine::uuid_from_name(name)}};
}

// Adds the two state fields to whatever `extra` already holds. It knows only started and stopped;
// the paused and resumed states are written out by the caller.
engine::ObswsEvent output_event(std::string_view type, bool active, json::Value extra = json::Value::object()) {
  extra["outputActive"] = active;
  extra["outputState"] = active ? "OBS_WEBSOCKET_OUTPUT_STARTED" : "OBS_WEBSOCKET_OUTPUT_STOPPED";
  return obsws_event_message(obsws_category::kOutputs, type, std::move(extra));
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

json::Value names(const std::vector<std::string>& list) {
  json::Value out = json::Value::array();
  for (const auto& n : list) out.push_back(n);
  return out;
}

// Reports only items found in both samples with different values. An item that has just appeared
// has nothing to be compared with, and one that has gone isn't visited. Events follow the map's
// order: by scene name, then by item id.
void item_events(std::vector<engine::ObswsEvent>& out, const std::map<ObswsItemKey, bool>& p,
                 const std::map<ObswsItemKey, bool>& c, std::string_view type, std::string_view member_name) {
  for (const auto& [key, value] : c) {
    auto it = p.find(key);
    if (it == p.end() || it->second == value) continue;
    json::Value data = scene_data(key.first);
    data["sceneItemId"] = key.second;
    data[std::string(member_name)] = value;
    out.push_back(obsws_event_message(obsws_category::kSceneItems, type, std::move(data)));
  }
}

}  // namespace

ObswsSnapshot snapshot_from_state(const json::Value& state, bool all_destinations_failed) {
  ObswsSnapshot s;
  s.program_scene = text_of(state, "program").value_or("");
  s.preview_scene = text_of(state, "preview");
  // There is no separate flag for studio mode: a preview scene in the state is what turns it on.
  s.studio_mode = s.preview_scene.has_value();
  for (const auto& element : array_of(state, "scenes")) {
    if (auto name = scene_name_texts(element)) s.scenes.push_back(std::move(*name));
  }
  const auto& transition = member(state, "transition");
  s.transition_name = text_of(transition, "kind").value_or("");
  const auto& ms = member(transition, "ms");
  // Anything else leaves the duration at its default of 0.
  if (is_whole_count_below_2_32(ms)) s.transition_duration_ms = ms.get<std::uint32_t>();
  s.streaming = is_true(state, "stream") && !all_destinations_failed;
  const auto& record = member(state, "record");
  s.recording = is_true(record, "active");
  s.recording_paused = is_true(record, "paused");
  s.record_file = text_of(record, "file").value_or("");
  const auto& replay = member(state, "replay");
  s.replay_buffer = is_true(replay, "active");
  s.last_replay = text_of(replay, "last");
  s.virtual_camera = is_true(state, "vcam");
  for (const auto& input : array_of(state, "inputs")) {
    auto name = text_of(input, "name");
    if (!name) continue;
    const auto& db = member(input, "volume_db");
    // An input without a numeric volume counts as 0 dB. If two inputs share a name, the later one
    // replaces the earlier.
    s.inputs[*name] = ObswsInputSample{is_true(input, "muted"), db.is_number() ? db.get<double>() : 0.0};
  }
  for (const auto& scene_items : array_of(state, "scene_items")) {
    auto scene = text_of(scene_items, "scene");
    if (!scene) continue;
    for (const auto& item : array_of(scene_items, "items")) {
      note_item(s, *scene, item);
      // Children are filed under the same scene as their parent, and only one level deep; children
      // of children aren't read. An id used twice in one scene keeps the last item's values.
      for (const auto& child : array_of(item, "children")) note_item(s, *scene, child);
    }
  }
  return s;
}

// Wraps the data in the protocol's envelope, where op 5 marks an Event. The category goes into the
// text as the intent and also stands beside it, so it can be read without parsing the message
// again.
engine::ObswsEvent obsws_event_message(std::uint64_t category, std::string_view type, json::Value data) {
  json::Value d{{"eventType", std::string(type)}, {"eventIntent", category}, {"eventData", std::move(data)}};
  json::Value message{{"op", 5}, {"d", std::move(d)}};
  return engine::ObswsEvent{category, json::value_to_text(message)};
}

// `p` is the earlier sample and `c` the later one; swapped, every start would be reported as a
// stop.
std::vector<engine::ObswsEvent> obsws_event_from_engine(const ObswsSnapshot& p, const ObswsSnapshot& c) {
  namespace cat = obsws_category;
  std::vector<engine::ObswsEvent> out;
  if (c.program_scene != p.program_scene) {
    out.push_back(obsws_event_message(cat::kScenes, "CurrentProgramSceneChanged", scene_data(c.program_scene)));
  }
  // Comes before the preview event, so when studio mode is turned on a client hears of the mode
  // first and then of its scene.
  if (c.studio_mode != p.studio_mode) {
    out.push_back(obsws_event_message(cat::kUi, "StudioModeStateChanged",
                                      json::Value{{"studioModeEnabled", c.studio_mode}}));
  }
  // Going from no preview to some preview counts as a change. When the preview disappears, only
  // the studio mode event above tells of it.
  if (c.preview_scene && c.preview_scene != p.preview_scene) {
    out.push_back(obsws_event_message(cat::kScenes, "CurrentPreviewSceneChanged", scene_data(*c.preview_scene)));
  }
  for (const auto& [name, now] : c.inputs) {
    auto before = p.inputs.find(name);
    // A new input has no earlier values, so its first sample is only a baseline.
    if (before == p.inputs.end()) continue;
    if (now.muted != before->second.muted) {
      json::Value data = input_data(name);
      data["inputMuted"] = now.muted;
      out.push_back(obsws_event_message(cat::kInputs, "InputMuteStateChanged", std::move(data)));
    }
    // If both volumes are minus infinity the difference is NaN, the test is false and no event
    // goes out.
    if (std::abs(now.volume_db - before->second.volume_db) > kVolumeStep) {
      json::Value data = input_data(name);
      data["inputVolumeDb"] = finite_or_null(now.volume_db);
      // The multiplier is an amplitude ratio, hence the division by 20: -6 dB gives 10^-0.3, about
      // 0.501, and 0 dB gives 1.
      data["inputVolumeMul"] = now.volume_db <= kSilentDb ? json::Value(0) : finite_or_null(std::pow(10.0, now.volume_db / 20.0));
      out.push_back(obsws_event_message(cat::kInputs, "InputVolumeChanged", std::move(data)));
    }
  }
  item_events(out, p.item_enabled, c.item_enabled, "SceneItemEnableStateChanged", "sceneItemEnabled");
  item_events(out, p.item_locked, c.item_locked, "SceneItemLockStateChanged", "sceneItemLocked");
  // An empty list on either side is taken as unknown; without this check one sample lacking scenes
  // would announce them all as removed and then as created. The comparison respects order, so a
  // mere reordering sends just the list event. A rename shows up as one scene created and one
  // removed.
  if (!p.scenes.empty() && !c.scenes.empty() && p.scenes != c.scenes) {
    for (const auto& name : c.scenes) {
      if (contains(p.scenes, name)) continue;
      json::Value data = scene_data(name);
      data["isGroup"] = false;
      out.push_back(obsws_event_message(cat::kScenes, "SceneCreated", std::move(data)));
    }
    for (const auto& name : p.scenes) {
      if (contains(c.scenes, name)) continue;
      json::Value data = scene_data(name);
      data["isGroup"] = false;
      out.push_back(obsws_event_message(cat::kScenes, "SceneRemoved", std::move(data)));
    }
    out.push_back(obsws_event_message(cat::kScenes, "SceneListChanged",
                                      json::Value{{"scenes", engine::scene_list_entries(c.scenes)}}));
  }
  // Both names must be known for the duration to be compared too, because a sample without a
  // transition carries a duration of 0 that was never measured.
  if (!p.transition_name.empty() && !c.transition_name.empty()) {
    if (c.transition_name != p.transition_name) {
      out.push_back(obsws_event_message(cat::kTransitions, "CurrentSceneTransitionChanged",
                                        json::Value{{"transitionName", c.transition_name},
                                                    {"transitionUuid", engine::uuid_from_name(c.transition_name)}}));
    }
    if (c.transition_duration_ms != p.transition_duration_ms) {
      out.push_back(obsws_event_message(cat::kTransitions, "CurrentSceneTransitionDurationChanged",
                                        json::Value{{"transitionDuration", c.transition_duration_ms}}));
    }
  }
  if (c.streaming != p.streaming) out.push_back(output_event("StreamStateChanged", c.streaming));
  if (c.recording != p.recording) {
    // On a stop the path comes from the earlier sample, which was taken while the recording ran;
    // on a start it is null.
    json::Value path = c.recording ? json::Value(nullptr) : json::Value(p.record_file);
    out.push_back(output_event("RecordStateChanged", c.recording, json::Value{{"outputPath", std::move(path)}}));
  } else if (c.recording && c.recording_paused != p.recording_paused) {
    // Reached only when both samples are recording, so a recording first seen already paused is
    // reported as started and nothing more. A paused output still counts as active.
    out.push_back(obsws_event_message(
        cat::kOutputs, "RecordStateChanged",
        json::Value{{"outputActive", true},
                    {"outputState", c.recording_paused ? "OBS_WEBSOCKET_OUTPUT_PAUSED" : "OBS_WEBSOCKET_OUTPUT_RESUMED"},
                    {"outputPath", nullptr}}));
  }
  if (c.replay_buffer != p.replay_buffer) out.push_back(output_event("ReplayBufferStateChanged", c.replay_buffer));
  // Saves are noticed by a changed path, so two saves between samples give one event, with the
  // later path.
  if (c.last_replay && c.last_replay != p.last_replay) {
    out.push_back(obsws_event_message(cat::kOutputs, "ReplayBufferSaved", json::Value{{"savedReplayPath", *c.last_replay}}));
  }
  if (c.virtual_camera != p.virtual_camera) out.push_back(output_event("VirtualcamStateChanged", c.virtual_camera));
  // An empty list means the names weren't available, so their first arrival isn't reported as a
  // change. The list goes out before the current name, so a client knows a new collection before
  // hearing that it is in use.
  if (!p.collections.empty() && !c.collections.empty() && p.collections != c.collections) {
    out.push_back(obsws_event_message(cat::kConfig, "SceneCollectionListChanged",
                                      json::Value{{"sceneCollections", names(c.collections)}}));
  }
  if (!p.current_collection.empty() && !c.current_collection.empty() && p.current_collection != c.current_collection) {
    out.push_back(obsws_event_message(cat::kConfig, "CurrentSceneCollectionChanged",
                                      json::Value{{"sceneCollectionName", c.current_collection}}));
  }
  // Profiles follow the same rules as the collections: unknown on either side means silence, and
  // the list precedes the current name.
  if (!p.profiles.empty() && !c.profiles.empty() && p.profiles != c.profiles) {
    out.push_back(obsws_event_message(cat::kConfig, "ProfileListChanged", json::Value{{"profiles", names(c.profiles)}}));
  }
  if (!p.current_profile.empty() && !c.current_profile.empty() && p.current_profile != c.current_profile) {
    out.push_back(obsws_event_message(cat::kConfig, "CurrentProfileChanged",
                                      json::Value{{"profileName", c.current_profile}}));
  }
  return out;
}

}  // namespace corvalith::server
