/*
 * Builds the mixer's list in two stages. While the document is being read, it copies out the
 * sources in the audio channel slots and lets Walk collect those with sound under the asked scene.
 * Once that read has ended, it turns each copy into an AudioChannelView, puts the vertical mix's
 * level and mute over it when the vertical canvas was asked for, and writes it out as JSON,
 * devices first. An unknown name, or one that isn't a scene, ends the call with an error before
 * anything is collected.
 */
#include "studio/document/scene_audio_list.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

namespace {

// Counts the asked scene too, because path starts with it: from Main the walk enters S2, S3, S4
// and S5, at which point path holds five names and S6 is skipped.
constexpr std::size_t kDeepestScenes = 5;

// Holds a copy of the source rather than a pointer, because the entries are used after the read of
// the document has ended.
struct Found {
  json::Value source;
  bool shown = false;
};

struct Walk {
  const json::Value& document;
  const KindCatalogue& kinds;
  std::vector<Found> found;
  std::vector<std::string> path;  // the scenes and groups walked into, the asked one first

  void scene(const json::Value* items, bool visible) {
    if (items == nullptr || !items->is_array()) return;
    for (auto it = items->rbegin(); it != items->rend(); ++it) {
      const std::string_view name = name_of(*it);
      const json::Value* source = find_source_in(document, name);
      if (source == nullptr) continue;
      // Visibility is handed down: a visible item inside a hidden group counts as hidden, and an
      // item without the member counts as visible.
      const bool shown = visible && bool_member(*it, "visible").value_or(true);
      if (is_scene_or_group(*source)) {
        // Only the names on the way down to here are compared, so a scene that leads back to
        // itself is cut off, while one reached along two separate branches is walked both times
        // and its sources are merged below.
        if (path.size() >= kDeepestScenes || std::ranges::find(path, name) != path.end()) continue;
        path.emplace_back(name);
        scene(items_of(*source), shown);
        path.pop_back();
        continue;
      }
      if (!kinds.has_audio(kind_of(*source))) continue;
      auto same = std::ranges::find_if(found, [&](const Found& f) { return name_of(f.source) == name; });
      if (same == found.end()) {
        found.push_back({*source, shown});
      } else {
        // A source met again keeps the place of its first meeting and becomes shown if any of its
        // items is: Music with one hidden and one visible item is listed once, as shown.
        same->shown = same->shown || shown;
      }
    }
  }
};

// The vertical mix's own level and mute, where the source has them.
void take_vertical_mix(AudioChannelView& view, const json::Value& source) {
  // The stored value is a linear gain, so 0.5 becomes about -6.02 dB; without a number here the
  // view keeps the level it already had.
  if (const auto volume = number_of(member(source, "corvalith_vertical_volume"))) {
    view.volume_db = gain_to_db(*volume);
  }
  if (const auto muted = bool_member(source, "corvalith_vertical_muted")) view.muted = *muted;
}

}  // namespace

json::Value audio_entry_to_json(const AudioChannelView& view, bool shown) {
  static constexpr std::string_view kMonitor[] = {"off", "only_me", "me_and_stream"};
  json::Value tracks = json::Value::array();
  for (const auto t : view.tracks) tracks.push_back(t);
  json::Value out = json::Value::object();
  out["name"] = view.name;
  out["kind"] = view.kind;
  // A source outside the channel slots gets null, which keeps it apart from a real channel number.
  out["channel"] = view.is_channel ? json::Value(view.channel) : json::Value();
  out["volume_db"] = view.volume_db;
  out["muted"] = view.muted;
  // A monitoring value above 2 has no name in the table and is written as "off" instead of reading
  // past its end.
  out["monitor"] = std::string(kMonitor[view.monitoring <= 2 ? view.monitoring : 0]);
  out["balance"] = view.balance;
  out["sync_ms"] = view.sync_ms;
  out["mono"] = view.mono;
  out["tracks"] = std::move(tracks);
  out["active"] = view.in_engine;
  out["push_to_talk"] = view.push_to_talk;
  out["push_to_talk_ms"] = view.push_to_talk_delay_ms;
  out["push_to_mute"] = view.push_to_mute;
  out["push_to_mute_ms"] = view.push_to_mute_delay_ms;
  out["mic"] = view.microphone;
  out["shown"] = shown;
  out["vertical_linked"] = view.vertical_linked;
  out["global_main"] = view.everywhere_main;
  out["global_vertical"] = view.everywhere_vertical;
  return out;
}

StageResult<json::Value> scene_audio_list(Stage& stage, std::string_view scene, bool vertical) {
  std::vector<Found> found;
  std::vector<std::pair<std::uint32_t, json::Value>> devices;
  bool vertical_devices = vertical;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    const json::Value& document = *doc;
    CORVALITH_TRY(const json::Value* items, find_scene_of(document, scene));
    if (!vertical) {
      // A scene of the vertical order asked for on the main canvas still lists the vertical
      // devices, but vertical stays false, so their levels are the main mix's.
      const auto order = vertical_scene_order_of(document);
      vertical_devices = std::ranges::find(order, scene) != order.end();
    }
    for (std::uint32_t k = 0; k < kChannelSlots.size(); ++k) {
      // Channels count from 1: the source in the first slot is channel 1. Empty slots are skipped
      // without shifting the numbers after them.
      if (const json::Value* s = member(document, kChannelSlots[k])) devices.emplace_back(k + 1, *s);
    }
    Walk walk{document, stage.kinds(), {}, {std::string(scene)}};
    walk.scene(items, true);
    found = std::move(walk.found);
  }
  json::Value out = json::Value::array();
  const auto add = [&](AudioChannelView view, const json::Value& source, bool shown) {
    if (vertical) take_vertical_mix(view, source);
    out.push_back(audio_entry_to_json(view, shown));
  };
  for (const auto& [number, source] : devices) {
    auto view = audio_channel_view(stage, source, true, number);
    // Devices have no item in a scene that could hide them, so they are listed as shown.
    if (vertical_devices ? view.everywhere_vertical : view.everywhere_main) add(std::move(view), source, true);
  }
  for (const auto& f : found) add(audio_channel_view(stage, f.source, false, 0), f.source, f.shown);
  return out;
}

}  // namespace corvalith::studio
