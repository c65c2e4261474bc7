/*
 * Runs one Studio command and turns its outcome into a JSON answer or an error text. A pick in the
 * preview is handled first because it touches only the view state; everything else needs an open
 * stage. Undo, redo and the history list work from the history, while other commands go to
 * apply_studio_edit between two history steps: a label taken from the document before the edit and
 * an entry pushed from the document after it. The stage's revision, noted before the change,
 * decides at the end whether the collection is saved.
 */
#include "studio/host/changes/scene_edit_task.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/lifecycle/studio_saves.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/lifecycle/undo_history.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

json::Value label_answer(const std::optional<std::string>& label) {
  if (!label) return json::Value();
  return json::Value(*label);
}

// What was undone or redone, and what the next undo and redo would be.
json::Value step_answer(const UndoHistory& history, const std::optional<std::string>& done) {
  json::Value out = json::Value::object();
  out["done"] = label_answer(done);
  // The back of each stack is the step taken next. An empty stack answers null, so back() is not
  // called on it.
  out["undo"] = history.undo.empty() ? json::Value() : json::Value(history.undo.back().label);
  out["redo"] = history.redo.empty() ? json::Value() : json::Value(history.redo.back().label);
  return out;
}

// Picked whether the Studio is open or not: the views take it when they come.
json::Value select_items(StudioState& state, const command::SelectItems& picked) {
  state.preview_selection.reset();
  if (picked.scene && picked.id) {
    PreviewSelection selection{*picked.scene, {*picked.id}};
    for (const auto id : picked.also) {
      // The primary item is already first, so repeats of it are dropped: id 3 with also {5, 3, 7,
      // 3} gives {3, 5, 7}.
      if (id != *picked.id) selection.items.push_back(id);
    }
    state.preview_selection = std::move(selection);
  }
  state.frames_scene.reset();
  // Frames need only a scene, so they can be shown with no item picked; guides need a selection.
  if (picked.frames && picked.scene) state.frames_scene = *picked.scene;
  state.selection_guides = state.preview_selection.has_value() && picked.guides;
  sync_view_overlay(state, ViewKind::Preview);
  sync_view_overlay(state, ViewKind::Vertical);
  base::log_debug(kTarget, "picked in the preview selected={}",
                  state.preview_selection ? fmt::format("{} {}", state.preview_selection->scene,
                                                        fmt::join(state.preview_selection->items, ","))
                                          : std::string("none"));
  return json::Value();
}

// The projectors follow every edit (Studio Mode's among them, which no refresh of
// the stage counts); the collection is saved when the stage changed.
void after_edit(StudioState& state, std::uint64_t revision_before) {
  refresh_multiview_projectors(state);
  if (state.stage->revision == revision_before || !state.collection_path) return;
  save_studio_files(state.fresh_collection, *state.stage, *state.collection_path);
}

}  // namespace

bool stale_shortcut_command(const StudioCommand& command, const StudioShortcutState* shortcuts) {
  if (shortcuts == nullptr) return false;
  const auto stamp = std::visit(
      [](const auto& c) -> std::optional<std::uint64_t> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, command::SetSourceAudio> || std::is_same_v<C, command::PushKey> ||
                      std::is_same_v<C, command::HoldItem> || std::is_same_v<C, command::HoldFilter>) {
          return c.stamp;
        } else {
          return std::nullopt;
        }
      },
      static_cast<const StudioCommandVariant&>(command));
  // Any difference counts, not just a lower stamp: with 7 published, both 6 and 8 are stale.
  return stamp && *stamp != shortcuts->published->load(std::memory_order_acquire);
}

EditAnswer run_scene_edit(StudioState& state, StudioCommand command) {
  if (const auto* picked = std::get_if<command::SelectItems>(&command)) return select_items(state, *picked);
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto& stage = *state.stage;
  // Taken before any branch can edit, since after_edit tells a change by comparing against it.
  const auto revision_before = stage.revision;
  if (std::holds_alternative<command::Undo>(command)) {
    const auto done = undo_studio_edit(state.history, stage);
    after_edit(state, revision_before);
    return step_answer(state.history, done);
  }
  if (std::holds_alternative<command::Redo>(command)) {
    const auto done = redo_studio_edit(state.history, stage);
    after_edit(state, revision_before);
    return step_answer(state.history, done);
  }
  if (std::holds_alternative<command::History>(command)) return history_view(state.history);

  std::optional<PendingHistoryEntry> pending;
  {
    auto doc = stage.document.read();
    if (!doc) return std::unexpected(to_text(doc.error()));
    // The label has to be made now: it reads the document as it was before the edit, and the
    // command itself is moved away below.
    pending = history_entry_label(state.history, **doc, command);
  }
  // The vertical picture's outputs stop with its canvas: nothing is left encoding a
  // picture that is no longer drawn.
  if (std::holds_alternative<command::StopVertical>(command)) {
    stop_vertical_stream(state);
    std::erase_if(state.encode_groups, [](const auto& entry) { return entry.second.vertical(); });
  }
  auto answer = apply_studio_edit(stage, std::move(command));
  if (pending) {
    if (auto doc = stage.document.read()) {
      // A failed edit gets here too, so its outcome is passed along for the history to decide on.
      push_history_entry(state.history, **doc, std::move(*pending), answer.has_value());
    }
  }
  // Runs after failures as well; an unchanged revision then skips the save.
  after_edit(state, revision_before);
  return answer;
}

}  // namespace corvalith::studio
