/*
 * Turns Studio edits into undo steps built from whole-document snapshots and moves them between an
 * undo and a redo stack. An edit passes through twice: `history_entry_label` reads the document
 * before the change and prepares a pending entry, then `push_history_entry` gets the document
 * after it. Both calls must see the same newest undo entry, because a pending merge has no label,
 * key or snapshot of its own and folds into whatever is at the back. The back of either stack is
 * the next step to use. Recording a change clears redo and then trims by entry count and estimated
 * bytes.
 */
#include "studio/lifecycle/undo_history.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/overload.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/edits/restore.hpp"

namespace corvalith::studio {

namespace {

using namespace std::chrono_literals;

// Drops the fraction, so a test for less than 3 passes until just short of 3 s, and one for at
// most 29 until just short of 30 s. The early return keeps a clock reading before `then` from
// becoming a huge unsigned number.
std::uint64_t whole_seconds_since(HistoryClock::time_point then, HistoryClock::time_point now) {
  if (now <= then) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now - then).count());
}

const UndoEntry* newest(const UndoHistory& history) {
  return history.undo.empty() ? nullptr : &history.undo.back();
}

Snapshot take_snapshot(const json::Value& document) {
  auto copy = std::make_shared<const json::Value>(document);
  const auto size = json_size_estimate(*copy);
  return {std::move(copy), size};
}

// The document as the newest entry left it, shared, when it is still that; else a copy.
Snapshot snapshot_before(const UndoHistory& history, const json::Value& document) {
  // Compares by content, so a document changed outside the history gets its own copy. In a run of
  // plain edits, one entry's `before` and the previous entry's `after` share a single value,
  // though both entries count its size.
  if (const auto* e = newest(history); e != nullptr && e->after.document && *e->after.document == document) {
    return e->after;
  }
  return take_snapshot(document);
}

// Looks at the newest entry alone, so an entry for something else ends the run. A merge renews the
// entry's time, which makes the limit a gap of under 3 s between edits, not 3 s for the whole run.
bool key_matches(const UndoHistory& history, const HistoryKey& key, HistoryClock::time_point now) {
  const auto* e = newest(history);
  return e != nullptr && e->key == key && whole_seconds_since(e->time, now) < 3;
}

// An open gesture takes a further step until 30 s after its last one. A closed one still takes a
// step for under a second: ended at 10.0 s, it accepts one at 10.9 s (age 0) and refuses one at
// 11.0 s (age 1).
bool gesture_key_matches(const UndoHistory& history, const HistoryKey& key, HistoryClock::time_point now) {
  const auto* e = newest(history);
  if (e == nullptr || e->key != key) return false;
  const auto age = whole_seconds_since(e->time, now);
  return (e->open && age <= 29) || age == 0;
}

const json::Value* find_named(const json::Value& document, std::string_view name) {
  const auto* sources = member(document, "sources");
  if (sources == nullptr || !sources->is_array()) return nullptr;
  for (const auto& s : *sources) {
    if (name_of(s) == name) return &s;
  }
  return nullptr;
}

// Depends on the numeric order of `ItemAction`: a value inserted in the middle would shift the
// words after it. For example, 3 reads the table and gives Unlock, 13 and 14 give Flip, and 15 to
// 17 give Turn.
std::string_view action_word(ItemAction a) {
  const auto n = static_cast<int>(a);
  static constexpr std::string_view kFirst[] = {"Show", "Hide", "Lock", "Unlock", "Fit", "Remove"};
  if (n <= 5) return kFirst[n];
  if (n <= 9) return "Reorder";
  if (n == 10) return "Stretch";
  if (n == 11) return "Centre";
  if (n == 12) return "Reset";
  if (n <= 14) return "Flip";
  if (n <= 17) return "Turn";
  if (n == 18) return "Duplicate";
  if (n <= 27) return "Change blending of";
  if (n <= 33) return "Change scaling of";
  return "Set stream or recording for";
}

// A patch may set several fields; the first branch that fits names the entry, so the order of the
// tests is the order of precedence. With both `mono` and `tracks` set, the label speaks of mono.
std::string audio_label(const command::SetSourceAudio& c) {
  const auto& p = c.patch;
  const std::string& s = c.source;
  std::string label;
  if (p.global_main || p.global_vertical) {
    label = "Change where " + s + " plays everywhere";
  } else if (p.vertical_linked == true) {
    label = "Link " + s + " to the main mix";
  } else if (p.vertical_linked == false && !p.volume_db) {
    // A mute flag sent along with the unlink names the entry; with `muted` unset neither
    // comparison holds and the unlink is named. An unlink that carries a volume skips this branch
    // and is named by the later ones.
    label = p.muted == false ? "Unmute " + s : p.muted == true ? "Mute " + s : "Unlink " + s + " from the main mix";
  } else if (p.muted == false) {
    label = "Unmute " + s;
  } else if (p.muted == true) {
    label = "Mute " + s;
  } else if (p.mono) {
    label = "Change mono of " + s;
  } else if (p.monitor) {
    label = "Change monitoring of " + s;
  } else if (p.tracks) {
    label = "Change tracks of " + s;
  } else if (p.balance) {
    label = "Change balance of " + s;
  } else if (p.sync_ms) {
    label = "Change sync of " + s;
  } else {
    label = "Change volume of " + s;
  }
  if (p.picture == PictureChoice::Vertical) label += " (vertical)";
  return label;
}

std::string target_label(const json::Value& document, const FilterTarget& t) {
  if (!t.item) return t.name;
  return item_display_name(document, t.name, *t.item).value_or(t.name);
}

// Visitor run before the command is applied, so names and snapshots come from the old document. It
// holds references and must not outlive them. An empty result means the edit gets no entry.
struct Labeller {
  const UndoHistory& history;
  const json::Value& document;
  HistoryClock::time_point now;

  using Out = std::optional<PendingHistoryEntry>;

  // The empty key equals no `HistoryKey`, so later edits can't fold into this entry, and it also
  // ends a run that was going on before it.
  [[nodiscard]] Out plain(std::string label) const {
    return PendingHistoryEntry{std::move(label), {}, snapshot_before(history, document)};
  }

  // An entry that later edits on the same thing fold into while `matches`.
  [[nodiscard]] Out keyed(std::string label, HistoryKey key, bool matches) const {
    // The newest entry keeps its first label, key and `before`, so one undo goes back to the start
    // of the whole run.
    if (matches) return PendingHistoryEntry{{}, {}, {}, true};
    return PendingHistoryEntry{std::move(label), std::move(key), snapshot_before(history, document)};
  }

  // A pointer gesture: open until its last step ends it.
  [[nodiscard]] Out gesture(std::string label, HistoryKey key, bool gesture_end, bool matches) const {
    // A step that isn't the last asks for `open`, which makes `push_history_entry` open a
    // just-closed entry again.
    if (matches) return PendingHistoryEntry{{}, {}, {}, true, gesture_end, !gesture_end};
    PendingHistoryEntry p{std::move(label), std::move(key), snapshot_before(history, document)};
    p.open = !gesture_end;
    return p;
  }

  [[nodiscard]] Out item(std::string_view prefix, std::string_view scene, std::int64_t id,
                         std::string_view suffix = {}) const {
    auto name = item_display_name(document, scene, id);
    if (!name) return std::nullopt;
    std::string label(prefix);
    label += *name;
    label += suffix;
    return plain(std::move(label));
  }

  Out operator()(const command::AddScene& c) const { return plain("Add scene " + c.scene); }
  Out operator()(const command::DuplicateScene& c) const { return plain("Copy scene " + c.scene); }
  Out operator()(const command::RemoveScene& c) const { return plain("Remove scene " + c.scene); }
  Out operator()(const command::MoveScene& c) const { return plain("Reorder " + c.scene); }
  Out operator()(const command::SetSceneTransition& c) const { return plain("Change transition of " + c.scene); }
  Out operator()(const command::AddTransition& c) const { return plain("Add transition " + c.name); }
  Out operator()(const command::UpdateTransition& c) const {
    HistoryKey key{c.name, "named_transition", 0};
    return keyed("Change transition " + c.name, key, key_matches(history, key, now));
  }
  Out operator()(const command::RenameTransition& c) const {
    if (c.new_name == c.name) return std::nullopt;
    return plain("Rename transition " + c.name);
  }
  Out operator()(const command::DuplicateTransition& c) const { return plain("Duplicate transition " + c.name); }
  Out operator()(const command::RemoveTransition& c) const { return plain("Remove transition " + c.name); }
  Out operator()(const command::SetDefaultTransition& c) const { return plain("Set default transition " + c.name); }
  Out operator()(const command::SetTransitionMatrix&) const { return plain("Change transition matrix"); }
  Out operator()(const command::AddNewSource& c) const { return plain("Add " + c.name); }
  Out operator()(const command::AddExistingSource& c) const { return plain("Add " + c.source); }
  Out operator()(const command::EditSceneItem& c) const {
    std::string prefix(action_word(c.action));
    prefix += ' ';
    return item(prefix, c.scene, c.item);
  }
  Out operator()(const command::RenameSource& c) const {
    if (c.new_name == c.source) return std::nullopt;
    return plain("Rename " + c.source);
  }
  Out operator()(const command::UpdateSourceSettings& c) const {
    HistoryKey key{c.source, "settings", 0};
    return keyed("Change settings of " + c.source, key, key_matches(history, key, now));
  }
  Out operator()(const command::SetSourceAudio& c) const {
    if (c.skip_history) return std::nullopt;
    auto label = audio_label(c);
    // Volume, balance and sync share one key per source and picture. A balance change within 3 s
    // of a volume change folds into that entry, which keeps its volume label.
    if (c.patch.volume_db || c.patch.balance || c.patch.sync_ms) {
      HistoryKey key{c.source, "audio", c.patch.picture == PictureChoice::Vertical ? 1U : 0U};
      return keyed(std::move(label), key, key_matches(history, key, now));
    }
    return plain(std::move(label));
  }
  Out operator()(const command::AddFilter& c) const { return plain("Add filter " + c.name); }
  Out operator()(const command::RemoveFilter& c) const { return plain("Remove filter " + c.filter); }
  Out operator()(const command::EditFilter& c) const { return plain("Change filter " + c.filter); }
  Out operator()(const command::SetFilterSettings& c) const {
    HistoryKey key{c.target.name + "\n" + c.filter, "filter",
                   c.target.item ? static_cast<std::uint64_t>(*c.target.item) : 0U};
    return keyed("Change filter " + c.filter, key, key_matches(history, key, now));
  }
  Out operator()(const command::SetFilterScope& c) const {
    return item(c.scope != 0 ? "Use own filters for " : "Use shared filters for ", c.scene, c.item);
  }
  Out operator()(const command::PasteFilters& c) const {
    return plain("Paste filters from " + c.from + " to " + target_label(document, c.target));
  }
  Out operator()(const command::PasteSource& c) const {
    std::string what = "source";
    if (const auto* sources = member(c.clipboard, "sources"); sources != nullptr && sources->is_array() &&
                                                              !sources->empty()) {
      if (auto n = text_member((*sources)[0], "name")) what = std::string(*n);
    }
    return plain("Paste " + what);
  }
  Out operator()(const command::PasteFiltersFromClipboard& c) const {
    std::string from = "a source";
    if (auto f = text_member(c.clipboard, "from")) from = std::string(*f);
    return plain("Paste filters from " + from + " to " + target_label(document, c.target));
  }
  Out operator()(const command::SetItemBox& c) const {
    auto name = item_display_name(document, c.scene, c.item);
    if (!name) return std::nullopt;
    HistoryKey key{c.scene, "box", static_cast<std::uint64_t>(c.item)};
    return gesture("Move " + *name, key, c.gesture_end, gesture_key_matches(history, key, now));
  }
  Out operator()(const command::SetItemBoxes& c) const {
    if (c.boxes.empty()) return std::nullopt;
    std::vector<std::int64_t> ids;
    for (const auto& b : c.boxes) ids.push_back(b.id);
    // Sorted so the same selection gives the same key in whatever order the boxes arrive. Items 7
    // and 3 of scene Main under operation 0 give Main, 3, 7, 0, joined by the byte 1. With the
    // operation in the key, a drag right after an align doesn't fold into it.
    std::ranges::sort(ids);
    std::string name = c.scene;
    for (auto id : ids) name += '\x01' + std::to_string(id);
    name += '\x01' + std::to_string(c.operation);
    const auto count = std::to_string(c.boxes.size());
    std::string label;
    if (c.operation == 0) {
      if (c.boxes.size() == 1) {
        auto one = item_display_name(document, c.scene, c.boxes[0].id);
        if (!one) return std::nullopt;
        label = "Move " + *one;
      } else {
        label = "Move " + count + " sources";
      }
    } else {
      label = (c.operation == 1 ? "Align " : "Space out ") + count + " sources";
    }
    HistoryKey key{name, "boxes", 0};
    // Operation 0 alone can merge; another operation asks for a new entry even when repeated at
    // once on the same items.
    const bool matches = c.operation == 0 && gesture_key_matches(history, key, now);
    return gesture(std::move(label), key, c.gesture_end, matches);
  }
  Out operator()(const command::SetItemCrop& c) const {
    auto name = item_display_name(document, c.scene, c.item);
    if (!name) return std::nullopt;
    HistoryKey key{c.scene, "crop", static_cast<std::uint64_t>(c.item)};
    // Stricter than `gesture_key_matches`: the entry must still be open, so a crop begun within a
    // second of the last one's end gets its own entry.
    const auto* e = newest(history);
    const bool matches = e != nullptr && e->key == key && e->open && whole_seconds_since(e->time, now) <= 29;
    // `open` is false even in mid-gesture. `push_history_entry` then leaves the entry's flag
    // alone, already true here, until `gesture_end` clears it.
    if (matches) return PendingHistoryEntry{{}, {}, {}, true, c.gesture_end, false};
    return gesture("Crop " + *name, key, c.gesture_end, false);
  }
  Out operator()(const command::SetItemTransform& c) const {
    auto name = item_display_name(document, c.scene, c.item);
    if (!name) return std::nullopt;
    HistoryKey key{c.scene, "transform", static_cast<std::uint64_t>(c.item)};
    return keyed("Transform " + *name, key, key_matches(history, key, now));
  }
  Out operator()(const command::SetItemTransition& c) const {
    return item(c.show ? "Show transition of " : "Hide transition of ", c.scene, c.item);
  }
  Out operator()(const command::SetDeinterlace& c) const { return plain("Deinterlacing of " + c.source); }
  Out operator()(const command::AddGroup& c) const { return plain("Add group " + c.group); }
  Out operator()(const command::GroupItems& c) const { return plain("Group into " + c.group); }
  Out operator()(const command::MoveItem& c) const { return item("Reorder ", c.scene, c.item); }
  Out operator()(const command::Ungroup& c) const { return item("Ungroup ", c.scene, c.item); }
  Out operator()(const command::SetItemGroup& c) const {
    auto name = item_display_name(document, c.scene, c.item);
    if (!name) return std::nullopt;
    if (c.group) {
      if (auto group = item_display_name(document, c.scene, *c.group)) {
        return plain("Move " + *name + " into " + *group);
      }
    }
    return plain("Take " + *name + " out of its group");
  }
  Out operator()(const command::AddSourceCopy& c) const { return plain("Paste a copy of " + c.source); }
  Out operator()(const command::RelinkFile& c) const {
    if (c.old_path.empty()) return std::nullopt;
    return plain("Replace a file of " + c.old_path);
  }
  // Overload resolution prefers an exact non-template match, so this takes the commands without an
  // overload above. A command type newly added to the variant still compiles without one and
  // records nothing.
  template <class Other>
  Out operator()(const Other&) const {
    return std::nullopt;
  }
};

// Drops one entry per pass and measures again. If the byte limit were 100 and the undo entries
// measured 40, 50 and 30, the total of 120 would cost the oldest its place, and the remaining 80
// would end the loop.
void trim_history(UndoHistory& h) {
  for (;;) {
    if (h.undo.size() > kUndoEntriesAtMost) {
      h.undo.erase(h.undo.begin());
      continue;
    }
    std::uint64_t sum = 0;
    for (const auto& e : h.undo) sum += e.size;
    for (const auto& e : h.redo) sum += e.size;
    if (sum <= kUndoBytesAtMost) return;
    // The byte limit spares the last undo entry, so an edit of a document larger than the limit
    // can still be undone.
    if (h.undo.size() >= 2) {
      h.undo.erase(h.undo.begin());
    } else if (!h.redo.empty()) {
      // The newest undo entry stays; redo entries furthest from it go first, so the
      // bound holds for both stacks together.
      h.redo.erase(h.redo.begin());
    } else {
      return;
    }
  }
}

}  // namespace

// A rough figure for the byte limit, not real memory use: 16 per value, plus a string's bytes,
// plus 16 and the key's length per object member. An object with the one member "name": "Cam"
// comes to 16 + 4 + 16 + 16 + 3 = 55.
std::uint64_t json_size_estimate(const json::Value& value) {
  std::uint64_t size = 16;
  if (value.is_string()) {
    size += value.get_ref<const std::string&>().size();
  } else if (value.is_object()) {
    for (const auto& [k, v] : value.items()) size += k.size() + 16 + json_size_estimate(v);
  } else if (value.is_array()) {
    for (const auto& v : value) size += json_size_estimate(v);
  }
  return size;
}

// Searches one level of groups; a group inside a group isn't opened. The answer is none for an
// unknown scene, for a name that belongs to another kind of source, and for an id that isn't
// found.
std::optional<std::string> item_display_name(const json::Value& document, std::string_view scene, std::int64_t id) {
  const auto* source = find_named(document, scene);
  if (source == nullptr || !is_scene_or_group(*source)) return std::nullopt;
  const auto* items = member(*source, "settings", "items");
  if (items == nullptr || !items->is_array()) return std::nullopt;
  for (const auto& item : *items) {
    if (item_has_id(item, id)) return std::string(name_of(item));
  }
  // Items inside the scene's groups, after the scene's own.
  for (const auto& item : *items) {
    if (!item.is_object()) continue;
    const auto* group = find_named(document, name_of(item));
    // Skips a group that lists itself, whose items the first loop has already searched.
    if (group == nullptr || group == source || kind_of(*group) != "group") continue;
    const auto* inner = member(*group, "settings", "items");
    if (inner == nullptr || !inner->is_array()) continue;
    for (const auto& g : *inner) {
      if (item_has_id(g, id)) return std::string(name_of(g));
    }
  }
  return std::nullopt;
}

std::optional<PendingHistoryEntry> history_entry_label(const UndoHistory& history, const json::Value& document,
                                                       const StudioCommand& command, HistoryClock::time_point now) {
  return std::visit(Labeller{history, document, now}, command);
}

void push_history_entry(UndoHistory& h, const json::Value& document, PendingHistoryEntry pending, bool succeeded,
                        HistoryClock::time_point now) {
  if (!succeeded) return;
  if (pending.merge) {
    if (h.undo.empty()) return;
    auto& e = h.undo.back();
    // A finished change is compared with its start: a setting taken from 1 to 2 and back to 1
    // within the merge window leaves no entry. In mid-gesture the comparison is skipped, so a drag
    // passing back over its start keeps its entry.
    const bool compare = pending.gesture_end || (!pending.open && !e.open);
    if (compare && *e.before.document == document) {
      h.undo.pop_back();
    } else {
      // `before` stays while `after` moves on, so the entry spans the whole run, and the new time
      // restarts the merge window.
      e.time = now;
      e.after = take_snapshot(document);
      e.size = e.before.size + e.after.size;
      // A keyed merge, or a crop step in mid-gesture, takes neither branch and leaves `open` as it
      // was.
      if (pending.gesture_end) {
        e.open = false;
      } else if (pending.open) {
        e.open = true;
      }
    }
    h.redo.clear();
    trim_history(h);
    return;
  }
  // An edit that changed nothing adds no entry and leaves redo usable. A pending entry that isn't
  // a merge must carry its `before` snapshot, since it is read here.
  if (*pending.before.document == document) return;
  h.redo.clear();
  UndoEntry e{std::move(pending.label), std::move(pending.key), now, std::move(pending.before),
              take_snapshot(document), 0, pending.open};
  e.size = e.before.size + e.after.size;
  h.undo.push_back(std::move(e));
  trim_history(h);
}

std::optional<std::string> undo_studio_edit(UndoHistory& h, Stage& stage) {
  if (h.undo.empty()) return std::nullopt;
  auto e = std::move(h.undo.back());
  h.undo.pop_back();
  restore_snapshot(stage, *e.before.document);
  // Without a key the entry can't take in a later edit once it has been redone; that edit starts
  // its own entry.
  e.key.reset();
  e.open = false;
  auto label = e.label;
  h.redo.push_back(std::move(e));
  return label;
}

std::optional<std::string> redo_studio_edit(UndoHistory& h, Stage& stage) {
  if (h.redo.empty()) return std::nullopt;
  auto e = std::move(h.redo.back());
  h.redo.pop_back();
  restore_snapshot(stage, *e.after.document);
  auto label = e.label;
  // Needs no trim for bytes: the entry only changes stacks, so the total over both stays the same.
  h.undo.push_back(std::move(e));
  return label;
}

void clear_undo_history(UndoHistory& h) {
  h.undo.clear();
  h.redo.clear();
}

// Lists labels in the order they would be used, hence the reverse walk. After edits A, B and C
// with C and then B undone, undo holds A and redo holds B, C.
json::Value history_view(const UndoHistory& h) {
  json::Value out = json::Value::object();
  json::Value undo = json::Value::array();
  for (auto e = h.undo.rbegin(); e != h.undo.rend(); ++e) undo.push_back(e->label);
  json::Value redo = json::Value::array();
  for (auto e = h.redo.rbegin(); e != h.redo.rend(); ++e) redo.push_back(e->label);
  out["redo"] = std::move(redo);
  out["undo"] = std::move(undo);
  return out;
}

}  // namespace corvalith::studio
