// A push-to-talk or push-to-mute key of one source going down or up: handed to the
// running engine when the source uses that mode. The document stays as it is; the
// mix holds the key.
#pragma once

#include <string_view>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

// Whether the source uses that mode (its switch is the boolean true); the engine is
// told only then, and never started for it.
[[nodiscard]] StageResult<bool> push_key(Stage& stage, std::string_view name, bool talk, bool pressed);

}  // namespace corvalith::studio
