// The edit task's body: one Studio command run on the open collection, recorded in
// the undo history when it is an edit worth undoing, and the collection queued for
// saving when the document changed. Undo, redo and the history list are answered
// here, from the history, and a pick in the preview is kept here, open or not.
#pragma once

#include "studio/lifecycle/held_shortcuts.hpp"
#include "studio/lifecycle/scene_edit_interpreter.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

[[nodiscard]] EditAnswer run_scene_edit(StudioState& state, StudioCommand command);

// A shortcut's command stamped before the shortcuts' stamp moved on (a collection
// changed meanwhile): it is answered null and does nothing. Commands without a stamp,
// and any without a shortcut state, are never stale.
[[nodiscard]] bool stale_shortcut_command(const StudioCommand& command, const StudioShortcutState* shortcuts);

}  // namespace corvalith::studio
