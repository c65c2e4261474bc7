/*
 * Gathers one JSON object from the open Studio: scene names and the transition from the stage,
 * output states from the objects the state holds, then audio inputs and scene items. The stage
 * must exist, which is checked before anything else is read. A part that can't be read makes the
 * answer smaller rather than failing it: an unreadable document leaves just the global channels
 * among the inputs, and an unlistable scene drops out of the items.
 */
#include "studio/host/reads/obsws_state_view.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "studio/document/audio_channel_view.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/lookups.hpp"
#include "studio/lifecycle/studio_state_document.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

namespace {

// Calls itself for a group's children, so nested items keep their shape. Only a group has
// "children": an empty group gives an empty array, and a plain item has no such key.
json::Value item_json(const ItemView& item) {
  json::Value out{{"id", item.id}, {"visible", item.visible}, {"locked", item.locked}};
  if (item.group) {
    json::Value children = json::Value::array();
    for (const auto& child : item.children) children.push_back(item_json(child));
    out["children"] = std::move(children);
  }
  return out;
}

// A scene that can't be listed is left out: its items are not known.
void add_scene_items(Stage& stage, const std::string& scene, json::Value& into) {
  auto items = list_scene_items(stage, scene);
  if (!items) return;
  json::Value list = json::Value::array();
  for (const auto& item : *items) list.push_back(item_json(item));
  into.push_back(json::Value{{"scene", scene}, {"items", std::move(list)}});
}

json::Value input_json(const AudioChannelView& view) {
  return json::Value{{"name", view.name}, {"muted", view.muted}, {"volume_db", view.volume_db}};
}

// The global channels, then every source of a kind that carries sound.
json::Value audio_inputs(Stage& stage) {
  json::Value out = json::Value::array();
  std::uint32_t channel = 0;
  for (const auto& source : global_channel_sources(stage)) {
    // Counted up before use, so the first global channel is number 1; 0 is what the other sources
    // pass below.
    ++channel;
    out.push_back(input_json(audio_channel_view(stage, source, true, channel)));
  }
  // The matching sources are copied out while the document is being read, and their views are made
  // after that read has ended, because audio_channel_view is given the whole stage.
  std::vector<json::Value> sources;
  if (auto doc = stage.document.read()) {
    if (const json::Value* all = member(**doc, "sources"); all != nullptr && all->is_array()) {
      for (const auto& s : *all) {
        if (!is_scene(s) && stage.kinds().has_audio(kind_of(s))) sources.push_back(s);
      }
    }
  }
  for (const auto& source : sources) out.push_back(input_json(audio_channel_view(stage, source, false, 0)));
  return out;
}

}  // namespace

std::expected<json::Value, std::string> obsws_state_view(StudioState& state) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  Stage& stage = *state.stage;
  json::Value out = json::Value::object();
  const std::string program = program_scene(stage);
  const std::optional<std::string> preview = studio_mode_scene(stage);
  out["program"] = program;
  out["preview"] = preview ? json::Value(*preview) : json::Value(nullptr);
  json::Value scenes = json::Value::array();
  for (auto& name : stage_scene_order(stage)) scenes.push_back(std::move(name));
  out["scenes"] = std::move(scenes);
  out["transition"] = json::to_value(current_transition(stage));
  // False both when there is no stream output and when there is one that isn't active.
  out["stream"] = state.stream_output && state.stream_output->active();
  // The pause isn't kept where it can be read back, so "paused" is left out.
  out["record"] = state.recording ? json::Value{{"active", state.recording->active()},
                                                {"file", state.recording->file().string()}}
                                  : json::Value(nullptr);
  out["replay"] = state.replay_buffer ? json::Value{{"active", state.replay_buffer->active()}, {"last", nullptr}}
                                      : json::Value(nullptr);
  out["vcam"] = state.virtual_camera.has_value();
  out["inputs"] = audio_inputs(stage);
  json::Value items = json::Value::array();
  add_scene_items(stage, program, items);
  // A preview equal to the program is skipped, so no scene is listed twice; the program's entry,
  // when there is one, comes first.
  if (preview && *preview != program) add_scene_items(stage, *preview, items);
  out["scene_items"] = std::move(items);
  return out;
}

}  // namespace corvalith::studio
