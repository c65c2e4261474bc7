// The end credits as overlays see them: the overlay "state" frame
// {"credits": roll} under the next engine number.
#pragma once

#include <cstdint>
#include <string>

#include "core/labels/credits.hpp"
#include "engine/bus/frames.hpp"

namespace corvalith::engine {

class Engine;

// {"credits": roll} as the roll's value writes it.
[[nodiscard]] std::string credits_state_text(const core::CreditsRoll& roll);

// The "state" frame of the roll under that number.
[[nodiscard]] OverlayFrame build_credits_frame(std::uint64_t seq, const core::CreditsRoll& roll);

// Copies the stream's credits from the engine state; never fails.
void publish_credits(Engine& engine);

}  // namespace corvalith::engine
