// The undo history of the open scene collection: two stacks of whole-document
// snapshots, before and after each recorded edit, with a label for the user. Quick
// runs of edits on one thing (a dragged slider, a box moved with the pointer) fold
// into one entry. It lives on the window's thread only and is never saved.
//
// The history is bounded in both entries and bytes on both stacks together, so a
// long session of edits to a large collection cannot grow it without end.
//
// A snapshot is shared, not copied, between an entry's "after" and the next entry's
// "before" when the document didn't change between them: a copy of a large
// collection costs more than the edit itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::studio {

inline constexpr std::size_t kUndoEntriesAtMost = 100;
inline constexpr std::uint64_t kUndoBytesAtMost = 64ULL * 1024 * 1024;

using HistoryClock = std::chrono::steady_clock;

struct HistoryKey {
  std::string name;
  std::string kind;  // "named_transition", "settings", "audio", "filter", "box", "boxes", "crop", "transform"
  std::uint64_t id = 0;
  friend bool operator==(const HistoryKey&, const HistoryKey&) = default;
};

// One whole document, never changed once taken, with its size estimate.
struct Snapshot {
  std::shared_ptr<const json::Value> document;
  std::uint64_t size = 0;
};

struct UndoEntry {
  std::string label;
  std::optional<HistoryKey> key;
  HistoryClock::time_point time;
  Snapshot before;
  Snapshot after;
  std::uint64_t size = 0;
  bool open = false;
};

struct PendingHistoryEntry {
  std::string label;
  std::optional<HistoryKey> key;
  Snapshot before;
  bool merge = false;
  bool gesture_end = false;
  bool open = false;
};

struct UndoHistory {
  std::vector<UndoEntry> undo;  // oldest first
  std::vector<UndoEntry> redo;
};

// A rough count of the bytes a JSON tree holds.
[[nodiscard]] std::uint64_t json_size_estimate(const json::Value& value);

// What the command leaves in the history, taken before it runs; nothing when it
// is not recorded. `now` is the clock the merge windows are measured on.
[[nodiscard]] std::optional<PendingHistoryEntry> history_entry_label(const UndoHistory& history,
                                                                     const json::Value& document,
                                                                     const StudioCommand& command,
                                                                     HistoryClock::time_point now = HistoryClock::now());

// After the command ran: records the pending entry (nothing when the edit failed).
void push_history_entry(UndoHistory& history, const json::Value& document, PendingHistoryEntry pending,
                        bool succeeded, HistoryClock::time_point now = HistoryClock::now());

// Both give the label of the entry undone or redone, nothing when the stack is empty.
std::optional<std::string> undo_studio_edit(UndoHistory& history, Stage& stage);
std::optional<std::string> redo_studio_edit(UndoHistory& history, Stage& stage);

void clear_undo_history(UndoHistory& history);

// The name of the source the scene's item shows (top-level items, then inside groups).
[[nodiscard]] std::optional<std::string> item_display_name(const json::Value& document, std::string_view scene,
                                                           std::int64_t id);

// {"undo": [labels, newest first], "redo": [...]}: the next one to undo or redo first.
[[nodiscard]] json::Value history_view(const UndoHistory& history);

}  // namespace corvalith::studio
