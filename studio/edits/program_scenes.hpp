// What is on air. With Studio Mode off the scene the user edits is the program
// scene; with it on the user edits a preview and puts it on air with a transition,
// while the program shows a frozen copy of the scene's items under a private name,
// so edits of a scene that is both on air and in the preview wait for the next take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/document/transitions.hpp"

namespace corvalith::studio {

struct TransitionOverride {
  std::string name;
  std::uint32_t ms = 0;
};

// A cut or the transition chosen for the pair of scenes; a scene of the vertical
// canvas while it is on becomes the vertical picture's scene instead.
[[nodiscard]] StageResult<void> switch_program_scene(Stage& stage, std::string_view scene);
[[nodiscard]] StageResult<void> set_preview_scene(Stage& stage, std::string_view scene);
void set_studio_mode(Stage& stage, bool on);
// The preview goes on air and the scene that was on air becomes the preview.
[[nodiscard]] StageResult<void> studio_mode_transition(Stage& stage, std::optional<TransitionOverride> override);
// The Studio Mode way to put a scene on air: a new frozen copy under the other
// private name, the engine taken there with the transition.
[[nodiscard]] StageResult<void> switch_program_copy(Stage& stage, std::string_view scene,
                                                    const NamedTransition& transition);
// The vertical canvas's scene; it must be one of the vertical canvas's scenes.
[[nodiscard]] StageResult<void> set_vertical_scene(Stage& stage, std::string_view scene);

}  // namespace corvalith::studio
