// Edits and views of one source: its settings merged (and its capture target's
// descriptive settings brought up to date), its effective settings, its
// audio strip; a new source added to a scene (a camera already in the collection
// is shown again instead of opened twice); an existing source shown in another scene
// with copies of its picture filters; a source duplicated into a scene; one text
// setting set on a source, a filter or a transition.
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/audio_channel_view.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

[[nodiscard]] StageResult<void> merge_source_settings(Stage& stage, std::string_view name,
                                                      const json::Value& settings);
[[nodiscard]] StageResult<json::Value> source_settings(Stage& stage, std::string_view name);
[[nodiscard]] StageResult<AudioChannelView> source_audio(Stage& stage, std::string_view name);
// The visualizer's "source" and the clone's "clone" offer the collection's sources.
[[nodiscard]] StageResult<void> fill_source_choices(Stage& stage, std::string_view name, json::Value& descriptors);

// The camera a kind and its settings name, lower-cased, or its device path; none
// for other kinds.
[[nodiscard]] std::optional<std::string> camera_identity_key(std::string_view kind, const json::Value& settings);

// A new source of the kind: a fresh uuid, on every track, at full volume, enabled,
// with no filters.
[[nodiscard]] json::Value new_input_source(std::string_view kind, std::string_view name, json::Value settings);

struct AddedSource {
  ItemView item;
  bool reused = false;  // an existing camera source was shown instead of a new one
};
[[nodiscard]] StageResult<AddedSource> add_source_to_scene(Stage& stage, std::string_view scene, std::string_view kind,
                                                           std::string_view name, const json::Value& settings,
                                                           bool fit_to_canvas);
[[nodiscard]] StageResult<ItemView> show_source_in_scene(Stage& stage, std::string_view scene, std::string_view source);
// "Camera" copied as "Camera 2" (the next free number) and put into the scene.
[[nodiscard]] StageResult<ItemView> duplicate_source(Stage& stage, std::string_view scene, std::string_view source);

// {key: text} onto a transition (kind a transition kind; the named one, or the kind's
// settings when the name is empty), a filter of `owner`, or a source.
[[nodiscard]] StageResult<void> set_text_setting(Stage& stage, std::string_view name, std::string_view kind,
                                                 std::string_view key, std::optional<std::string_view> owner,
                                                 std::string_view text);

}  // namespace corvalith::studio
