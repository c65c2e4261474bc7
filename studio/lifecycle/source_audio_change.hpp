// A source's sound changed by the members a request gave, one step after the
// other in a fixed order: on the vertical picture only its own link, fader and
// mute; on the main picture where a global device plays, the fader, mute,
// balance, sync, mono, tracks, the microphone mark, push-to-talk, push-to-mute
// and monitoring. Nothing given: nothing looked up, nothing changed.
#pragma once

#include <string_view>

#include "studio/document/stage.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::studio {

[[nodiscard]] StageResult<void> change_source_audio(Stage& stage, std::string_view source, const AudioPatch& patch);

}  // namespace corvalith::studio
