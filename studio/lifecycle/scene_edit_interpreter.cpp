/*
 * Carries out a StudioCommand on the Stage. apply_studio_edit visits the command with an
 * Interpreter, whose overload for that command type calls into the stage's operations or answers
 * directly. An answer is JSON, null where there is nothing to tell, or an error text. The helpers
 * at the top convert stage results into such answers, so many overloads are a single call. The
 * command belongs to the call, so an overload may move from it. A command type without an overload
 * of its own falls to the template at the end and is refused as not built.
 */
#include "studio/lifecycle/scene_edit_interpreter.hpp"

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/members.hpp"
#include "studio/apply/web_page_actions.hpp"
#include "studio/canvas/vertical_canvas.hpp"
#include "studio/document/audio_channel_view.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/missing_files.hpp"
#include "studio/document/scene_audio_list.hpp"
#include "studio/document/source_index.hpp"
#include "studio/document/source_list.hpp"
#include "studio/edits/audio_edits.hpp"
#include "studio/edits/clipboard_copies.hpp"
#include "studio/edits/collection_settings.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/filter_edits.hpp"
#include "studio/edits/filter_lists.hpp"
#include "studio/edits/filter_views.hpp"
#include "studio/edits/grouping.hpp"
#include "studio/edits/item_actions.hpp"
#include "studio/edits/item_box_edits.hpp"
#include "studio/edits/item_transform_edit.hpp"
#include "studio/edits/paste.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/edits/restore.hpp"
#include "studio/edits/scene_items.hpp"
#include "studio/edits/scene_list_edits.hpp"
#include "studio/edits/source_edits.hpp"
#include "studio/edits/temporary_states.hpp"
#include "studio/kinds/level_meters.hpp"
#include "studio/lifecycle/source_audio_change.hpp"
#include "studio/lifecycle/studio_state_document.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/engine_sound.hpp"
#include "studio/own_engine/push_keys.hpp"
#include "studio/own_engine/source_views.hpp"
#include "studio/program/program_controls.hpp"
#include "studio/services/picture_signature.hpp"
#include "studio/transitions/item_transitions.hpp"
#include "studio/transitions/named_transitions.hpp"
#include "studio/transitions/studio_mode_options.hpp"
#include "studio/transitions/transition_rules.hpp"
#include "studio/transitions/transition_kinds.hpp"

namespace corvalith::studio {

namespace {

// Only the error's text goes into the answer.
EditAnswer failed(const StageError& e) { return std::unexpected(e.text); }

// Done or an error: null.
EditAnswer done(const StageResult<void>& r) {
  if (!r) return failed(r.error());
  return json::Value();
}

// Takes the result by value so that its JSON can be moved out instead of copied.
EditAnswer value_answer(StageResult<json::Value> r) {
  if (!r) return failed(r.error());
  return std::move(*r);
}

// A named transition as the routes answer it.
EditAnswer transition_answer(const StageResult<NamedTransition>& r) {
  if (!r) return failed(r.error());
  // "default" is the transition's current flag, so it tells which of the named transitions is the
  // one in use by default.
  return json::Value{{"name", r->name}, {"kind", r->kind}, {"ms", r->duration_ms}, {"settings", r->settings},
                     {"default", r->current}};
}

// For commands whose caller gets the item back as it stands after the change; those that answer
// null go through done.
EditAnswer item_answer(const StageResult<ItemView>& r) {
  if (!r) return failed(r.error());
  return item_view_to_json(*r);
}

json::Value notes_answer(const std::vector<std::string>& notes) {
  json::Value out = json::Value::array();
  for (const auto& n : notes) out.push_back(n);
  return out;
}

// The optional item decides how name is read: with an item, name is the scene that holds it, and
// without one, name is the source itself.
SourceTarget target_of(const FilterTarget& t) {
  return t.item ? SourceTarget::scene_item(t.name, *t.item) : SourceTarget::source(t.name);
}

// The record of one file the collection names that isn't here.
json::Value missing_file_answer(const MissingFile& f) {
  return json::Value{{"source", f.name},
                     {"parent", f.owner ? json::Value(*f.owner) : json::Value()},
                     {"kind", f.kind},
                     {"key", f.key},
                     {"label", f.label},
                     {"path", f.path}};
}

// A channel command's device: {"kind", "name", "settings"}; null settings are none.
std::optional<ChannelDevice> channel_device(const json::Value& binding) {
  const auto kind = text_member(binding, "kind");
  const auto name = text_member(binding, "name");
  // Without both texts there is no device to open, and SetChannel turns this into a refusal.
  // Settings are more lenient: missing or of another type, they become an empty object.
  if (!kind || !name) return std::nullopt;
  ChannelDevice device{std::string(*kind), std::string(*name), json::Value::object()};
  if (const auto* settings = member(binding, "settings"); settings != nullptr && settings->is_object()) {
    device.settings = *settings;
  }
  return device;
}

// A check needs only a thumbnail of each picture.
constexpr std::uint32_t kCheckPictureWidth = 64;

// Nested scenes are opened this many levels below the program scene, no deeper.
constexpr std::size_t kSnapshotSceneDepth = 8;

// Queues the scenes that the visible items show. An item's children are searched at the same
// depth, since only opening a nested scene counts as a level. A hidden item is skipped together
// with its children, so a scene shown only inside it isn't queued.
void push_shown_scenes(const std::vector<ItemView>& items, std::size_t depth,
                       std::vector<std::pair<std::string, std::size_t>>& work) {
  for (const auto& i : items) {
    if (!i.visible) continue;
    if (i.kind == "scene") work.emplace_back(i.name, depth);
    push_shown_scenes(i.children, depth, work);
  }
}

// The state document, the program scene's sound, and the items of every scene the
// program shows, each scene once.
EditAnswer studio_snapshot(Stage& stage) {
  json::Value scenes = studio_state(stage);
  json::Value out = json::Value::object();
  const auto* current = member(scenes, "current");
  // current points into scenes, so the name is copied out before scenes is moved into the answer.
  const std::string program = current != nullptr && current->is_string() ? current->get<std::string>() : "";
  out["scenes"] = std::move(scenes);
  // Without a program scene the answer still has its three members: audio is null and items is an
  // empty object.
  if (program.empty()) {
    out["audio"] = json::Value();
    out["items"] = json::Value::object();
    return out;
  }
  // The false stands where SceneAudio passes its vertical flag. Unlike a nested scene that can't
  // be listed, sound that can't be read fails the whole snapshot.
  auto audio = scene_audio_list(stage, program, false);
  if (!audio) return failed(audio.error());
  out["audio"] = std::move(*audio);
  json::Value items = json::Value::object();
  // The scenes still to list, each with its depth, used as a stack. The program scene starts it at
  // depth 0.
  std::vector<std::pair<std::string, std::size_t>> work{{program, 0}};
  while (!work.empty()) {
    // Moved out first, because pop_back destroys the entry.
    auto [scene, depth] = std::move(work.back());
    work.pop_back();
    // A scene can be queued more than once, by two items or by scenes that show each other.
    // Skipping the ones already listed also ends such loops.
    if (items.contains(scene)) continue;
    // A nested scene that can't be listed is left out; the snapshot still stands.
    auto listed = list_scene_items(stage, scene);
    if (!listed) continue;
    // The program scene's own items are at depth 0 and queue scenes at 1. A scene at depth 8 is
    // still listed, but the scenes it shows are not queued.
    if (depth < kSnapshotSceneDepth) push_shown_scenes(*listed, depth + 1, work);
    json::Value list = json::Value::array();
    for (const auto& i : *listed) list.push_back(item_view_to_json(i));
    items[scene] = std::move(list);
  }
  out["items"] = std::move(items);
  return out;
}

// A scene's items, top first, with what a row of a list shows and no more: the
// pictures' sizes and frames were most of a long list's cost.
StageResult<json::Value> item_rows(Stage& stage, std::string_view scene) {
  auto doc = stage.document.read();
  if (!doc) return std::unexpected(doc.error());
  auto items = find_scene_of(stage, **doc, scene);
  if (!items) return std::unexpected(items.error());
  json::Value out = json::Value::array();
  // The lookup can succeed with a null list, which answers no rows rather than an error.
  if (*items == nullptr) return out;
  // The document keeps the items bottom first, so the walk runs backwards to give the top one
  // first.
  for (auto it = (*items)->rbegin(); it != (*items)->rend(); ++it) {
    const auto name = name_of(*it);
    // An item whose source isn't found still gets its row, with an empty kind and "group" false.
    const json::Value* source = source_named(stage, **doc, name);
    const std::string_view kind = source ? kind_of(*source) : std::string_view();
    // In key order, member by member.
    json::Value row = json::Value::object();
    json::put_member(row, "group", kind == "group");
    // Members the item lacks, or holds with another type, fall back: id to 0, locked to false and
    // visible to true.
    json::put_member(row, "id", signed_integer(member(*it, "id")).value_or(0));
    // kind is a view, so the row takes a string of its own.
    json::put_member(row, "kind", std::string(kind));
    json::put_member(row, "locked", bool_member(*it, "locked").value_or(false));
    json::put_member(row, "name", std::string(name));
    json::put_member(row, "visible", bool_member(*it, "visible").value_or(true));
    out.push_back(std::move(row));
  }
  return out;
}

// Holds nothing but a reference to the Stage, so no state passes from one command to the next
// inside it. An overload must take its command as a plain reference, X&. With const X& the
// template's Other& would be the better match, and the command would be refused as not built
// although it has an overload.
struct Interpreter {
  Stage& stage;

  EditAnswer operator()(command::ScenesState&) const { return studio_state(stage); }
  EditAnswer operator()(command::SceneNames& c) const {
    json::Value names = json::Value::array();
    // With a name given, the answer is that name alone or an empty list, so the caller can use it
    // to ask whether the scene exists.
    if (c.only) {
      // One name is looked up, not listed: the list costs a walk of every source.
      if (in_stage_scene_order(stage, *c.only)) names.push_back(*c.only);
    } else {
      for (auto& name : stage_scene_order(stage)) names.push_back(std::move(name));
    }
    // Settled before names is moved into out, since names can't be relied on afterwards. Items are
    // added only for a single scene that was found and asked for with them.
    const bool listed = c.only && c.items && !names.empty();
    json::Value out{{"names", std::move(names)}};
    if (listed) {
      // If the rows can't be read, "items" is left out and the names still answer.
      if (auto items = item_rows(stage, *c.only)) out["items"] = std::move(*items);
    }
    return out;
  }
  EditAnswer operator()(command::AddScene& c) const {
    // A scene for the vertical canvas is refused before the stage is touched.
    if (c.vertical) return std::unexpected(std::string(texts::kCommandNotBuilt));
    return done(add_scene(stage, c.scene));
  }
  // The canvas on, with that scene the first time.
  EditAnswer operator()(command::StartVertical& c) const { return done(vertical_on(stage, c.scene)); }
  EditAnswer operator()(command::StopVertical&) const {
    // The call reports no result, so there is no failure to pass on and the answer is null.
    // ResyncStage, SetStudioMode and SetTransitionKindSettings answer the same way.
    vertical_off(stage);
    return json::Value();
  }
  EditAnswer operator()(command::StudioSnapshot&) const { return studio_snapshot(stage); }
  EditAnswer operator()(command::DuplicateScene& c) const { return done(duplicate_scene(stage, c.scene, c.new_name)); }
  EditAnswer operator()(command::RemoveScene& c) const { return done(remove_scene(stage, c.scene)); }
  EditAnswer operator()(command::MoveScene& c) const {
    return done(move_scene(stage, c.scene, static_cast<std::size_t>(c.to)));
  }
  EditAnswer operator()(command::SwitchScene& c) const { return done(switch_program_scene(stage, c.scene)); }
  EditAnswer operator()(command::SetCurrentTransition& c) const {
    return done(set_global_transition(stage, c.kind, c.duration_ms));
  }
  EditAnswer operator()(command::AddTransition& c) const {
    return transition_answer(add_named_transition(stage, c.name, c.kind, c.duration_ms, c.settings, c.flag));
  }
  EditAnswer operator()(command::UpdateTransition& c) const {
    // The flag is optional in the command but not in the update, so one that isn't given becomes
    // false.
    const TransitionUpdate update{c.kind, c.duration_ms, c.settings, c.flag.value_or(false)};
    return transition_answer(edit_transitions(stage, c.name, update));
  }
  EditAnswer operator()(command::RenameTransition& c) const {
    return transition_answer(rename_named_transition(stage, c.name, c.new_name));
  }
  EditAnswer operator()(command::DuplicateTransition& c) const {
    // The view points into the command's own string, which outlives the call. Without a name it
    // stays empty, and the choice is left to duplicate_named_transition.
    std::optional<std::string_view> copy_name;
    if (c.new_name) copy_name = *c.new_name;
    return transition_answer(duplicate_named_transition(stage, c.name, copy_name));
  }
  EditAnswer operator()(command::SetSceneTransition& c) const {
    // A command without a transition isn't refused: own stays empty, and the stage operation is
    // called with no transition. SetItemTransition treats its own the same way.
    std::optional<TransitionInfo> own;
    if (c.transition) own = TransitionInfo{c.transition->kind, c.transition->ms};
    return done(set_scene_transition(stage, c.scene, own));
  }
  EditAnswer operator()(command::SetItemTransition& c) const {
    std::optional<ItemTransition> with;
    if (c.transition) with = ItemTransition{c.transition->kind, c.transition->ms};
    return done(set_item_transition(stage, c.scene, c.item, c.show, with));
  }
  EditAnswer operator()(command::RemoveTransition& c) const { return done(remove_named_transition(stage, c.name)); }
  EditAnswer operator()(command::SetDefaultTransition& c) const { return done(set_default_transition(stage, c.name)); }
  EditAnswer operator()(command::TransitionKindSettings& c) const { return transition_kind_settings(stage, c.kind); }
  EditAnswer operator()(command::SetTransitionKindSettings& c) const {
    update_transition_kind_settings(stage, c.kind, c.settings);
    return json::Value();
  }
  EditAnswer operator()(command::SetTransitionMatrix& c) const {
    return done(set_transition_rule(stage, c.from, c.to, c.transition));
  }
  EditAnswer operator()(command::SetQuickTransitions& c) const {
    std::vector<TransitionInfo> list;
    // Entries that aren't an array count as an empty list, which is then set like one that was
    // sent empty.
    if (c.entries.is_array()) {
      for (const auto& e : c.entries) {
        auto entry = transition_info_from_json(e);
        // The first entry that can't be read ends the command before anything is set, so a list
        // with one bad entry leaves the quick transitions as they were. The entry's error is JSON,
        // hence the conversion to text.
        if (!entry) return std::unexpected(json::to_text(entry.error()));
        list.push_back(std::move(*entry));
      }
    }
    return done(set_quick_transitions(stage, list));
  }
  EditAnswer operator()(command::SetTopLayer& c) const { return done(set_top_layer(stage, std::move(c.source))); }
  EditAnswer operator()(command::ListSceneItems& c) const {
    auto items = list_scene_items(stage, c.scene);
    if (!items) return failed(items.error());
    json::Value out = json::Value::array();
    for (const auto& i : *items) out.push_back(item_view_to_json(i));
    return out;
  }
  EditAnswer operator()(command::AddNewSource& c) const {
    auto added = add_source_to_scene(stage, c.scene, c.kind, c.name, c.settings, c.flag);
    if (!added) return failed(added.error());
    // The settings of the source the item shows: a reused capture keeps its own.
    auto settings = source_settings(stage, added->item.name);
    json::Value out = json::Value::object();
    out["item"] = item_view_to_json(added->item);
    out["reused"] = added->reused;
    // The item is in the scene by now, so settings that can't be read give an empty object and not
    // an error, which would look as if nothing had been added.
    out["settings"] = settings ? std::move(*settings) : json::Value::object();
    return out;
  }
  EditAnswer operator()(command::AddExistingSource& c) const {
    auto shown = show_source_in_scene(stage, c.scene, c.source);
    if (!shown) return failed(shown.error());
    json::Value out = json::Value::object();
    out["item"] = item_view_to_json(*shown);
    return out;
  }
  EditAnswer operator()(command::EditSceneItem& c) const { return done(edit_scene_item(stage, c.scene, c.item, c.action)); }
  EditAnswer operator()(command::SourceAudio& c) const {
    // A global channel lives beside the sources, not among them.
    if (const auto channel = global_channel_of(stage, c.source)) {
      for (const auto& s : global_channel_sources(stage)) {
        if (name_of(s) == c.source) return audio_state_to_json(audio_channel_view(stage, s, true, *channel));
      }
    }
    // Also reached when the name belongs to a channel but none of the channel sources carries it;
    // the name is then looked up among the ordinary sources.
    auto source = find_source(stage, c.source);
    if (!source) return failed(source.error());
    return audio_state_to_json(audio_channel_view(stage, *source, false, 0));
  }
  EditAnswer operator()(command::SceneAudio& c) const { return value_answer(scene_audio_list(stage, c.scene, c.vertical)); }
  EditAnswer operator()(command::AudioCare&) const { return audio_settings(stage); }
  EditAnswer operator()(command::SetAudioCare& c) const { return done(set_audio_settings(stage, c.settings)); }
  EditAnswer operator()(command::SetPrivacy& c) const { return done(set_privacy(stage, c.settings)); }
  EditAnswer operator()(command::ListSources&) const { return source_list_to_json(source_list(stage)); }
  EditAnswer operator()(command::RenameSource& c) const { return done(rename_source(stage, c.source, c.new_name)); }
  EditAnswer operator()(command::SourceSettings& c) const {
    auto settings = source_settings(stage, c.source);
    if (!settings) return failed(settings.error());
    return std::move(*settings);
  }
  EditAnswer operator()(command::UpdateSourceSettings& c) const {
    return done(merge_source_settings(stage, c.source, c.settings));
  }
  EditAnswer operator()(command::ListFilters& c) const {
    auto filters = list_filters(stage, target_of(c.target));
    // An error here is one the caller sees as such; a target without filters is answered through
    // the list instead.
    if (!filters) return failed(filters.error());
    return filter_list_to_json(*filters);
  }
  EditAnswer operator()(command::FilterSettings& c) const {
    return value_answer(filter_settings(stage, target_of(c.target), c.filter));
  }
  EditAnswer operator()(command::FilterOptions& c) const {
    return value_answer(filter_options(stage, target_of(c.target), c.filter));
  }
  EditAnswer operator()(command::GetItemTransform& c) const {
    auto box = item_box(stage, c.scene, c.item);
    if (!box) return failed(box.error());
    return item_box_to_json(*box);
  }
  EditAnswer operator()(command::AddFilter& c) const {
    return done(add_filter(stage, target_of(c.target), c.kind, c.name, c.settings));
  }
  EditAnswer operator()(command::RemoveFilter& c) const { return done(remove_filter(stage, target_of(c.target), c.filter)); }
  EditAnswer operator()(command::EditFilter& c) const {
    // One target serves every case below, and each change is a single stage call: two switch the
    // filter on or off, four move it within its list.
    const auto target = target_of(c.target);
    switch (c.change) {
      case FilterChange::Enable: return done(set_filter_enabled(stage, target, c.filter, true));
      case FilterChange::Disable: return done(set_filter_enabled(stage, target, c.filter, false));
      case FilterChange::Up: return done(reorder_filter(stage, target, c.filter, FilterMove::Up));
      case FilterChange::Down: return done(reorder_filter(stage, target, c.filter, FilterMove::Down));
      case FilterChange::Top: return done(reorder_filter(stage, target, c.filter, FilterMove::Top));
      case FilterChange::Bottom: return done(reorder_filter(stage, target, c.filter, FilterMove::Bottom));
    }
    // A change that matches no case alters nothing and answers null.
    return json::Value();
  }
  EditAnswer operator()(command::SetFilterSettings& c) const {
    return done(set_filter_settings(stage, target_of(c.target), c.filter, c.settings));
  }
  EditAnswer operator()(command::PasteFilters& c) const {
    // The origin is named in two ways: from_scene goes with from_item, and from is read only when
    // there is no item.
    const auto origin = c.from_item ? SourceTarget::scene_item(c.from_scene, *c.from_item) : SourceTarget::source(c.from);
    auto shown = filter_list(stage, origin);
    if (!shown) return failed(shown.error());
    // The filters are copied before the paste starts, so a target that is also the origin doesn't
    // change the list while it is being read.
    std::vector<json::Value> filters;
    for (const auto& f : *shown) filters.push_back(f);
    return done(paste_filters(stage, target_of(c.target), std::move(filters)));
  }
  EditAnswer operator()(command::SetFilterScope& c) const {
    // The command carries the scope as a number, and whatever isn't 0 counts as true.
    return item_answer(set_item_filter_scope(stage, c.scene, c.item, c.scope != 0));
  }
  // The own engine shows every picture as it comes.
  EditAnswer operator()(command::SetDeinterlace& c) const {
    // "off" is how the pictures are shown already, so it succeeds with nothing to do. Another mode
    // is refused, so that the caller isn't told it took effect.
    if (c.mode == "off") return json::Value();
    return std::unexpected(std::string(texts::kNoDeinterlacing));
  }
  // Copies change nothing: the engine keeps what they answer and sends it back to paste.
  EditAnswer operator()(command::CopySource& c) const {
    auto copy = copy_scene_item(stage, c.scene, c.item);
    if (!copy) return failed(copy.error());
    return item_clipboard_to_json(*copy);
  }
  EditAnswer operator()(command::CopyFilters& c) const {
    // Here the scene and the item go together, and source is read only when no item is given.
    const auto target = c.item ? SourceTarget::scene_item(c.scene, *c.item) : SourceTarget::source(c.source);
    auto copy = copy_filters(stage, target, c.filters);
    if (!copy) return failed(copy.error());
    return copied_filters_to_json(*copy);
  }
  EditAnswer operator()(command::PasteSource& c) const {
    auto copy = item_clipboard_from_json(c.clipboard);
    // The copy comes back as plain JSON, so it is read anew, and one that can't be read is refused
    // before the scene is touched.
    if (!copy) return std::unexpected(std::string(texts::kNotACopiedSource));
    auto pasted = paste_source(stage, c.scene, *copy);
    if (!pasted) return failed(pasted.error());
    json::Value out = json::Value::object();
    out["item"] = item_view_to_json(pasted->item);
    // The member is present even when the paste has nothing to note; it is then an empty array.
    out["notes"] = notes_answer(pasted->notes);
    return out;
  }
  EditAnswer operator()(command::PasteFiltersFromClipboard& c) const {
    auto copy = copied_filters_from_json(c.clipboard);
    if (!copy) return std::unexpected(std::string(texts::kNotACopyOfFilters));
    // The copy is moved into the paste and must not be used after this call.
    auto notes = paste_clipboard_filters(stage, target_of(c.target), c.source, std::move(*copy));
    if (!notes) return failed(notes.error());
    json::Value out = json::Value::object();
    out["notes"] = notes_answer(*notes);
    return out;
  }
  EditAnswer operator()(command::ResyncStage&) const {
    resync_stage(stage);
    return json::Value();
  }
  EditAnswer operator()(command::SetItemBox& c) const {
    return item_answer(set_item_box(stage, c.scene, c.item, c.x, c.y, c.width, c.height));
  }
  EditAnswer operator()(command::SetItemBoxes& c) const { return item_boxes_answer(c); }
  EditAnswer operator()(command::SetItemTransform& c) const {
    return item_answer(apply_item_transform(stage, c.scene, c.item, c.transform));
  }
  EditAnswer operator()(command::MoveItem& c) const {
    return done(restack_scene_item(stage, c.scene, c.item, static_cast<std::size_t>(c.to)));
  }
  EditAnswer operator()(command::SetItemGroup& c) const { return done(move_item_to_group(stage, c.scene, c.item, c.group)); }
  EditAnswer operator()(command::GroupItems& c) const {
    return item_answer(group_scene_items(stage, c.group, c.scene, c.items));
  }
  EditAnswer operator()(command::SetSourceAudio& c) const { return done(change_source_audio(stage, c.source, c.patch)); }
  EditAnswer operator()(command::PushKey& c) const {
    // push_key's flag runs the other way round from push_to_mute, hence the negation.
    auto pushed = push_key(stage, c.source, !c.push_to_mute, c.pressed);
    if (!pushed) return failed(pushed.error());
    return json::Value(*pushed);
  }
  EditAnswer operator()(command::SetItemCrop& c) const {
    return item_answer(set_item_crop(stage, c.scene, c.item, c.left, c.top, c.right, c.bottom));
  }
  EditAnswer operator()(command::SetStudioMode& c) const {
    set_studio_mode(stage, c.on);
    return json::Value();
  }
  EditAnswer operator()(command::SetPreviewScene& c) const { return done(set_preview_scene(stage, c.scene)); }
  EditAnswer operator()(command::StudioModeTransition& c) const {
    // Without a transition in the command, with stays empty and no override reaches the stage.
    std::optional<TransitionOverride> with;
    if (c.transition) with = TransitionOverride{c.transition->kind, c.transition->ms};
    return done(studio_mode_transition(stage, std::move(with)));
  }
  EditAnswer operator()(command::SetTBar& c) const {
    auto moved = tbar_move(stage, c.position, c.release);
    if (!moved) return failed(moved.error());
    // Both values are what tbar_move reports after the move, which need not be the position that
    // was sent.
    return json::Value{{"active", moved->held}, {"at", moved->at}};
  }
  // The player's state after the seek, then the action, if any.
  EditAnswer operator()(command::Media& c) const {
    // The steps run in order and the first failure ends the command. An action word that isn't
    // known is therefore refused only after a seek sent with it has been carried out. With neither
    // a seek nor an action the command just reads the player's state.
    if (c.seek) {
      if (auto sought = seek_media_source(stage, c.source, *c.seek); !sought) return failed(sought.error());
    }
    if (c.action) {
      const auto action = media_action_of(*c.action);
      // The refusal lists the words that are accepted.
      if (!action) return std::unexpected("action: " + std::string(kMediaActionWords) + ".");
      if (auto acted = media_action(stage, c.source, *action); !acted) return failed(acted.error());
    }
    auto status = media_status(stage, c.source);
    if (!status) return failed(status.error());
    return media_status_to_json(*status);
  }
  EditAnswer operator()(command::SetStudioModeOptions& c) const {
    // Options not given keep what the collection holds.
    auto options = studio_mode_options(stage);
    if (c.swap) options.swap = *c.swap;
    if (c.duplicate_scene) options.duplicate_scene = *c.duplicate_scene;
    if (c.duplicate_sources) options.duplicate_sources = *c.duplicate_sources;
    if (c.double_click) options.double_click = *c.double_click;
    set_studio_mode_options(stage, options);
    return json::Value();
  }
  EditAnswer operator()(command::SwapScenes&) const { return done(studio_mode_cut(stage)); }
  EditAnswer operator()(command::FadeToBlack&) const {
    // The command is a toggle and names no wanted state, so sending it twice undoes it. The answer
    // tells which state it has reached.
    auto black = toggle_black(stage);
    if (!black) return failed(black.error());
    return json::Value{{"black", *black}};
  }
  EditAnswer operator()(command::Ungroup& c) const { return done(ungroup_item(stage, c.scene, c.item)); }
  EditAnswer operator()(command::AddSourceCopy& c) const { return item_answer(duplicate_source(stage, c.scene, c.source)); }
  EditAnswer operator()(command::HoldItem& c) const {
    return done(set_item_visibility_override(stage, c.scene, c.item, c.shown));
  }
  EditAnswer operator()(command::HoldFilter& c) const {
    // One optional carries three wishes: absent clears the override, true holds the filter on and
    // false holds it off. Its value is read only after the test that it is there.
    const auto mode = !c.enabled ? FilterStateMode::Clear : *c.enabled ? FilterStateMode::On : FilterStateMode::Off;
    return done(set_filter_state_override(stage, c.source, c.filter, mode));
  }
  EditAnswer operator()(command::SetChannel& c) const {
    // A picture without a binding takes the channel off one canvas, number 1 for the vertical one
    // and 0 otherwise. When a binding is given, the picture isn't looked at.
    if (c.picture && !c.binding) {
      return done(take_channel_off_canvas(stage, c.channel, *c.picture == PictureChoice::Vertical ? 1 : 0));
    }
    // With neither a binding nor a picture the device stays empty, and set_audio_channel is still
    // called with the two global flags.
    std::optional<ChannelDevice> device;
    if (c.binding) {
      device = channel_device(*c.binding);
      // A binding that is there but can't be read is refused, so that it isn't taken for a channel
      // without a device.
      if (!device) return std::unexpected(std::string(texts::kNotAChannelDevice));
    }
    return done(set_audio_channel(stage, c.channel, std::move(device), c.global_main, c.global_vertical));
  }
  // The slow set of the canvas's meters, read through the stage's own engine, which
  // the meters start when it isn't running.
  EditAnswer operator()(command::SampleLevels& c) const {
    return meter_levels_to_json(source_levels(stage, c.sources, c.vertical));
  }
  // Each source's brightness, its spread and its signature; a source with no
  // picture yet is left out.
  EditAnswer operator()(command::CheckPictures& c) const {
    json::Value out = json::Value::object();
    for (const auto& name : c.sources) {
      auto picture = take_source_picture(stage, name, kCheckPictureWidth);
      // An error ends the whole check, and the sources measured before it are not answered.
      if (!picture) return failed(picture.error());
      if (!*picture) continue;
      const auto summed = picture_signature((*picture)->bytes);
      out[name] = json::Value{{"luma", summed.luma}, {"spread", summed.spread}, {"sig", summed.sig}};
    }
    return out;
  }
  EditAnswer operator()(command::WebSourceAction& c) const {
    // A word that is neither the one for interacting nor the one for stopping means a reload.
    const auto action = c.action == command::kWebInteract ? WebPageAction::Interact
                        : c.action == command::kWebStop   ? WebPageAction::Stop
                                                          : WebPageAction::Reload;
    return done(web_page_action(stage, c.source, action));
  }
  // What is stored, read leniently; this Studio hides nothing from the picture itself, and says so.
  EditAnswer operator()(command::Privacy&) const {
    // Kept in a local because hide and apps point into it until the answer is built.
    const auto stored = extension_value(stage, "privacy");
    const json::Value* hide = member(stored, "hide_notifications");
    const json::Value* apps = member(stored, "hide_apps");
    // Only a stored boolean counts, so a missing or odd value reads as true. hide_apps falls back
    // to an empty array in the same way.
    return json::Value{{"hide_notifications", hide != nullptr && hide->is_boolean() ? hide->get<bool>() : true},
                       {"hide_apps", apps != nullptr && apps->is_array() ? *apps : json::Value::array()},
                       {"supported", false}};
  }
  EditAnswer operator()(command::MissingFiles&) const {
    // A flat array, empty when the collection names no files.
    json::Value out = json::Value::array();
    for (const auto& f : source_files(stage)) out.push_back(missing_file_answer(f));
    return out;
  }
  // The holder's setting takes the new path whatever it held: the list it came from
  // may be older than the document.
  EditAnswer operator()(command::RelinkFile& c) const {
    const auto& holder = c.scope;
    // The view points into the command's own string, which lives until the call returns. A holder
    // without a parent passes an empty optional on.
    std::optional<std::string_view> parent;
    if (holder.parent) parent = *holder.parent;
    return done(set_text_setting(stage, holder.source, holder.kind, holder.key, parent, c.new_path));
  }
  EditAnswer operator()(command::AddGroup& c) const { return item_answer(add_group(stage, c.scene, c.group)); }
  // All boxes go to the stage in one call instead of one SetItemBox each. The answer is built from
  // the views that call gives back, not from the boxes that were sent.
  EditAnswer item_boxes_answer(const command::SetItemBoxes& c) const {
    std::vector<BoxEntry> entries;
    entries.reserve(c.boxes.size());
    // The braces fill BoxEntry by position, so the order of id, x, y, width and height matters
    // here.
    for (const auto& b : c.boxes) entries.push_back({b.id, b.x, b.y, b.width, b.height});
    auto placed = set_item_boxes(stage, c.scene, entries);
    if (!placed) return failed(placed.error());
    json::Value out = json::Value::array();
    for (const auto& view : *placed) out.push_back(item_view_to_json(view));
    return out;
  }

  // Answered before they would come here, by the edit task itself. Screenshots are
  // taken by the host's own task; one that comes here falls to the not-built answer
  // below, never to a success that saved nothing.
  EditAnswer operator()(command::SelectItems&) const { return json::Value(); }
  EditAnswer operator()(command::Undo&) const { return json::Value(); }
  EditAnswer operator()(command::Redo&) const { return json::Value(); }
  EditAnswer operator()(command::History&) const { return json::Value(); }

  // Reads of other window-thread tasks.
  EditAnswer off_main() const { return std::unexpected(std::string(texts::kReadOffTheMainThread)); }
  EditAnswer operator()(command::SourceOptions&) const { return off_main(); }
  EditAnswer operator()(command::SourceStatus&) const { return off_main(); }
  EditAnswer operator()(command::ScreenStill&) const { return off_main(); }
  EditAnswer operator()(command::DeviceStill&) const { return off_main(); }
  EditAnswer operator()(command::VstPlugins&) const { return off_main(); }
  EditAnswer operator()(command::VstFilter&) const { return off_main(); }

  // Commands whose stage operations this Studio doesn't have yet.
  template <class Other>
  EditAnswer operator()(Other&) const {
    // A newly added command type ends up here until it gets an overload: it compiles without one
    // and is refused at run time, so the compiler gives no hint that it was forgotten.
    return std::unexpected(std::string(texts::kCommandNotBuilt));
  }
};

}  // namespace

// The command is taken by value and must stay non-const. The typed overloads take plain
// references, so a const command would match only the template, and every command would be
// answered as not built.
EditAnswer apply_studio_edit(Stage& stage, StudioCommand command) { return std::visit(Interpreter{stage}, command); }

}  // namespace corvalith::studio
