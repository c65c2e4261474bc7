/*
 * Reads and changes single sources of the collection held by a Stage. Lookups and checks run ahead
 * of the edits they guard, and edits go through edit_named_source or edit_document. A new or
 * duplicated source is first appended to the document's source list and then given an item in the
 * scene, while an existing one gets just the item. A text setting is routed to a transition, a
 * filter or a source by its kind and owner. Read handles are kept in small blocks, so they are
 * gone before later steps use the stage again.
 */
#include "studio/edits/source_edits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/names.hpp"
#include "studio/document/sound_sources.hpp"
#include "studio/document/transitions.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/filter_edits.hpp"
#include "studio/edits/filter_lists.hpp"
#include "studio/edits/item_actions.hpp"
#include "studio/edits/scene_items.hpp"

namespace corvalith::studio {

namespace {

// Ends the search in duplicate_source, which starts at 2, so at most 9998 names are tried before
// it gives up with an error.
constexpr std::uint64_t kLastCopyNumber = 9999;

// The merge is shallow: {"a":{"x":1}} patched with {"a":{"y":2}} becomes {"a":{"y":2}}. A target
// that is not an object is replaced by an empty one first, even when the patch then adds nothing.
void merge_into(Value& target, const Value& patch) {
  if (!target.is_object()) target = Value::object();
  if (!patch.is_object()) return;
  for (const auto& [key, value] : patch.items()) target[key] = value;
}

// The first descriptor with the key, or null.
Value* descriptor(Value& descriptors, std::string_view key) {
  // The returned pointer goes into the caller's array, so it holds only until that array is
  // changed.
  if (!descriptors.is_array()) return nullptr;
  for (auto& d : descriptors) {
    if (text_member(d, "key") == std::optional<std::string_view>(key)) return &d;
  }
  return nullptr;
}

}  // namespace

// The shape is checked before the edit begins, so bad settings leave the document alone. Members
// that the patch doesn't name keep their values.
StageResult<void> merge_source_settings(Stage& stage, std::string_view name, const Value& settings) {
  if (!settings.is_object()) return std::unexpected(failure::settings_not_object());
  return edit_named_source(stage, name, [&](Value& source) {
    if (!source.is_object()) return;
    Value& target = object_member(source, "settings");
    for (const auto& [key, value] : settings.items()) target[key] = value;
    // Presence counts here, not a changed value: writing the same window again still refreshes the
    // target. This has to follow the merge loop, because the catalogue is handed the settings with
    // the new values already in them.
    const bool target_changed = settings.contains("window") || settings.contains("display") ||
                                settings.contains("monitor") || settings.contains("type");
    if (target_changed) stage.kinds().fill_capture_target(kind_of(source), target, settings.contains("window"));
  });
}

// Gives the stored settings laid over the kind's defaults. The document is not changed, and a
// source with no settings is treated as having a null value there.
StageResult<Value> source_settings(Stage& stage, std::string_view name) {
  CORVALITH_TRY(const auto source, find_source(stage, name));
  const Value* settings = member(source, "settings");
  return settings_over_defaults(stage.kinds(), kind_of(source), settings != nullptr ? *settings : Value());
}

// Looks the name up both among the global channels and in the source list, since the view is built
// differently for the two.
StageResult<AudioChannelView> source_audio(Stage& stage, std::string_view name) {
  CORVALITH_TRY(const auto source, find_source(stage, name));
  const auto channel = global_channel_of(stage, name);
  bool in_sources = false;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    if (const Value* sources = sources_of(*doc)) {
      in_sources = std::any_of(sources->begin(), sources->end(), [&](const Value& s) { return name_of(s) == name; });
    }
  }
  // The source list wins when a name is in both places. A name on channel 3 and not in the list
  // gives true and 3; the same name also in the list gives false and 0, where 0 is just a filler.
  const bool is_channel = channel && !in_sources;
  return audio_channel_view(stage, source, is_channel, is_channel ? *channel : 0);
}

// An unknown source is an error, but a kind without choices or a missing descriptor is a success
// that leaves the descriptors as they were.
StageResult<void> fill_source_choices(Stage& stage, std::string_view name, Value& descriptors) {
  CORVALITH_TRY(const auto source, find_source(stage, name));
  if (!source.is_object()) return {};
  const Value* versioned = member(source, "versioned_id");
  if (versioned != nullptr && !versioned->is_string()) return {};
  const auto kind = kind_of(source);
  if (kind.empty()) return {};
  // The list is copied so that the choices can be built after the read handle is gone.
  Value sources_copy;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    const Value* sources = sources_of(*doc);
    sources_copy = sources != nullptr ? *sources : Value::array();
  }
  if (kind == "corvalith_visualizer") {
    Value* d = descriptor(descriptors, "source");
    if (d == nullptr) return {};
    // The two arrays run in parallel: the label at an index belongs to the value at the same
    // index, so both must grow together.
    Value labels = Value::array({"Sound on air"});
    Value values = Value::array({""});
    for (auto& s : sound_source_names(sources_copy, name)) {
      // The label copies the name before the value takes it by move; the other way round the label
      // would read a moved-from string.
      labels.push_back(s);
      values.push_back(std::move(s));
    }
    (*d)["choices"] = std::move(labels);
    (*d)["values"] = std::move(values);
  } else if (kind == "corvalith_clone") {
    Value* d = descriptor(descriptors, "clone");
    if (d == nullptr) return {};
    // Scenes and groups are gathered apart so that they come after the plain sources: Scene A,
    // Mic, Group B, Cam is offered as Mic, Cam, Scene A, Group B. The clone's own name is skipped,
    // so it is not offered itself.
    std::vector<std::string> first, second;
    for (const auto& s : sources_copy) {
      if (name_of(s) == name) continue;
      (s.is_object() && is_scene_or_group(s) ? second : first).emplace_back(name_of(s));
    }
    first.insert(first.end(), second.begin(), second.end());
    (*d)["choices"] = first;
    (*d)["values"] = first;
  }
  return {};
}

// The kind selects which setting holds the device but is not part of the key, so "macos-avcapture"
// and "av_capture_input" with the same device give equal keys.
std::optional<std::string> camera_identity_key(std::string_view kind, const Value& settings) {
  std::string_view member_name;
  if (kind == "v4l2_input") {
    member_name = "device_id";
  } else if (kind == "dshow_input") {
    member_name = "video_device_id";
  } else if (kind == "macos-avcapture" || kind == "macos-avcapture-fast" || kind == "av_capture_input" ||
             kind == "av_capture_input_v2") {
    member_name = "device";
  } else {
    return std::nullopt;
  }
  const auto text = text_member(settings, member_name);
  // An unset device gives no key; an empty key would make all cameras without a device look like
  // the same one.
  if (!text || text->empty()) return std::nullopt;
  std::string key = base::ascii_lower(*text);
  if (const auto colon = key.find(':'); colon != std::string::npos) {
    const auto path = key.substr(colon + 1);
    if (!path.empty() && path.find_first_of("\\?") != std::string::npos) return path;
  }
  return key;
}

// Just builds the value. The caller checks that the name is free and appends the result to the
// document.
Value new_input_source(std::string_view kind, std::string_view name, Value settings) {
  Value source = Value::object();
  source["id"] = std::string(kind);
  source["versioned_id"] = std::string(kind);
  source["name"] = std::string(name);
  source["uuid"] = new_object_id();
  source["settings"] = std::move(settings);
  source["mixers"] = 255;
  source["sync"] = 0;
  source["flags"] = 0;
  source["volume"] = 1.0;
  source["balance"] = 0.5;
  source["enabled"] = true;
  source["muted"] = false;
  source["monitoring_type"] = 0;
  source["filters"] = Value::array();
  return source;
}

StageResult<AddedSource> add_source_to_scene(Stage& stage, std::string_view scene, std::string_view kind,
                                             std::string_view name, const Value& settings, bool fit_to_canvas) {
  // A missing scene fails here, before a source is added or switched on.
  CORVALITH_CHECK_OR_RETURN(find_scene(stage, scene));
  AddedSource added;
  std::optional<std::string> reuse;
  // Looks for the first source in list order that names the same camera. Sources of other kinds
  // give no key and so can't equal the one searched for.
  if (const auto key = camera_identity_key(kind, settings)) {
    CORVALITH_TRY(auto doc, stage.document.read());
    if (const Value* sources = sources_of(*doc)) {
      for (const auto& s : *sources) {
        const Value* own = member(s, "settings");
        if (camera_identity_key(kind_of(s), own != nullptr ? *own : Value()) == key) {
          reuse = std::string(name_of(s));
          break;
        }
      }
    }
  }
  if (reuse) {
    // The camera found may be switched off, so it is enabled before it is shown. On this path the
    // requested name is not used and needn't be free.
    CORVALITH_CHECK_OR_RETURN(edit_named_source(stage, *reuse, [](Value& source) {
      if (source.is_object()) source["enabled"] = true;
    }));
    CORVALITH_TRY(added.item, show_source_in_scene(stage, scene, *reuse));
    added.reused = true;
  } else {
    CORVALITH_CHECK_OR_RETURN(name_free_check(stage, name));
    // Defaults go in first, so the capture target is filled from the complete settings.
    Value merged = settings_over_defaults(stage.kinds(), kind, settings);
    stage.kinds().fill_capture_target(kind, merged, true);
    Value source = new_input_source(kind, name, std::move(merged));
    // The source is copied into the list, not moved, because the item below is made from it too.
    CORVALITH_CHECK_OR_RETURN(edit_document(stage, [&](Value& document) {
      if (Value* sources = sources_of(document)) sources->push_back(source);
    }));
    CORVALITH_TRY(added.item, add_item_to_scene(stage, scene, source));
  }
  if (fit_to_canvas) {
    // Fitting needs the id of an item already in the scene. It also outdates the view returned
    // when the item was added, so the item is read and described again.
    CORVALITH_CHECK_OR_RETURN(edit_scene_item(stage, scene, added.item.id, ItemAction::Fit));
    CORVALITH_TRY(const auto item, scene_item(stage, scene, added.item.id));
    added.item = describe_scene_item(stage, item, true);
  }
  return added;
}

StageResult<ItemView> show_source_in_scene(Stage& stage, std::string_view scene, std::string_view source_name) {
  CORVALITH_TRY(const auto source, find_source(stage, source_name));
  if (source_name == scene) return std::unexpected(failure::scene_shows_itself());
  // Without picture filters the optional stays unset, so no filter list is passed on at all.
  auto copies = picture_filter_copies(source);
  std::optional<Value> filters;
  if (!copies.empty()) filters = Value(std::move(copies));
  return add_item_to_scene(stage, scene, source, std::move(filters));
}

StageResult<ItemView> duplicate_source(Stage& stage, std::string_view scene, std::string_view source_name) {
  CORVALITH_TRY(Value copy, find_source(stage, source_name));
  std::string name;
  // Stops at the first free name: for "Camera" with "Camera 2" taken, n = 3 gives "Camera 3".
  for (std::uint64_t n = 2; n <= kLastCopyNumber && name.empty(); ++n) {
    auto candidate = numbered_name(source_name, n);
    if (name_free_check(stage, candidate)) name = std::move(candidate);
  }
  if (name.empty()) return std::unexpected(failure::no_free_name(source_name));
  if (!copy.is_object()) return std::unexpected(failure::no_source(source_name));
  // Name, uuid and renumbering are settled before the copy is stored, because the list entry and
  // the scene item are both made from it. Keeping the old uuid would give two sources one
  // identity.
  copy["name"] = name;
  copy["uuid"] = new_object_id();
  renumber_group_copy(stage, scene, copy);
  CORVALITH_CHECK_OR_RETURN(edit_document(stage, [&](Value& document) {
    if (Value* sources = sources_of(document)) sources->push_back(copy);
  }));
  return add_item_to_scene(stage, scene, copy);
}

// A transition kind is handled first, whatever the owner. Otherwise an owner makes the name a
// filter's name, and without an owner it is a source's.
StageResult<void> set_text_setting(Stage& stage, std::string_view name, std::string_view kind, std::string_view key,
                                   std::optional<std::string_view> owner, std::string_view text) {
  Value settings = Value::object();
  settings[std::string(key)] = std::string(text);
  if (is_transition_kind(kind)) {
    if (name.empty()) {
      return edit_document(stage, [&](Value& document) {
        if (!document.is_object()) return;
        // With no name the text is kept for the kind as a whole, and the listed transitions of
        // that kind get it as well, so they don't stay on the old text.
        merge_into(object_member(object_member(document, "corvalith"), "transition_settings")[std::string(kind)],
                   settings);
        if (Value* list = member(document, "transitions"); list != nullptr && list->is_array()) {
          for (auto& t : *list) {
            if (t.is_object() && kind_of(t) == kind) merge_into(t["settings"], settings);
          }
        }
      });
    }
    bool found = false;
    {
      // The name is looked up before the edit, so an unknown transition returns an error without
      // an edit having begun.
      CORVALITH_TRY(auto doc, stage.document.read());
      const auto list = transitions_list(*doc);
      found = std::any_of(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == name; });
    }
    if (!found) return std::unexpected(failure::no_transition(name));
    return edit_document(stage, [&](Value& document) {
      if (!document.is_object()) return;
      auto list = transitions_list(document);
      // The list is written anew from what transitions_list read, with the current transition's
      // name gathered on the way.
      Value entries = Value::array();
      std::string current;
      for (auto& t : list) {
        if (t.name == name) merge_into(t.settings, settings);
        if (t.current) current = t.name;
        Value e = Value::object();
        e["id"] = t.kind;
        e["name"] = t.name;
        // A cut is instant, so its duration is written as 0 whatever duration_ms holds.
        e["duration"] = t.kind == "cut_transition" ? 0 : t.duration_ms;
        e["settings"] = t.settings.is_object() ? t.settings : Value::object();
        entries.push_back(std::move(e));
      }
      document["transitions"] = std::move(entries);
      document["current_transition"] = current;
    });
  }
  if (owner) return set_filter_settings(stage, SourceTarget::source(std::string(*owner)), name, settings);
  return merge_source_settings(stage, name, settings);
}

}  // namespace corvalith::studio
