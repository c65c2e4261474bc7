#include "studio/host/changes/scene_edit_task.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/lifecycle/studio_saves.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/lifecycle/undo_history.hpp"

namespace corvalith::studio {

namespace {

json::Value label_answer(const std::optional<std::string>& label) {
  if (!label) return json::Value();
  return json::Value(*label);
}

// What was undone or redone, and what the next undo and redo would be.
json::Value step_answer(const UndoHistory& history, const std::optional<std::string>& done) {
  json::Value out = json::Value::object();
  out["done"] = label_answer(done);
  out["undo"] = history.undo.empty() ? json::Value() : json::Value(history.undo.back().label);
  out["redo"] = history.redo.empty() ? json::Value() : json::Value(history.redo.back().label);
  return out;
}

void save_if_changed(StudioState& state, std::uint64_t revision_before) {
  if (state.stage->revision == revision_before || !state.collection_path) return;
  save_studio_files(state.fresh_collection, *state.stage, *state.collection_path);
}

}  // namespace

EditAnswer run_scene_edit(StudioState& state, StudioCommand command) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto& stage = *state.stage;
  const auto revision_before = stage.revision;
  if (std::holds_alternative<command::Undo>(command)) {
    const auto done = undo_studio_edit(state.history, stage);
    save_if_changed(state, revision_before);
    return step_answer(state.history, done);
  }
  if (std::holds_alternative<command::Redo>(command)) {
    const auto done = redo_studio_edit(state.history, stage);
    save_if_changed(state, revision_before);
    return step_answer(state.history, done);
  }
  if (std::holds_alternative<command::History>(command)) return history_view(state.history);

  std::optional<PendingHistoryEntry> pending;
  {
    auto doc = stage.document.read();
    if (!doc) return std::unexpected(to_text(doc.error()));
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
      push_history_entry(state.history, **doc, std::move(*pending), answer.has_value());
    }
  }
  save_if_changed(state, revision_before);
  return answer;
}

}  // namespace corvalith::studio
