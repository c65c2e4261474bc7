// The edit task's body: one Studio command run on the open collection, recorded in
// the undo history when it is an edit worth undoing, and the collection queued for
// saving when the document changed. Undo, redo and the history list are answered
// here, from the history.
#pragma once

#include "studio/lifecycle/scene_edit_interpreter.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

[[nodiscard]] EditAnswer run_scene_edit(StudioState& state, StudioCommand command);

}  // namespace corvalith::studio
