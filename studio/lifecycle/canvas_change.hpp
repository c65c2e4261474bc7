// The open Studio's canvas follows its settings. A new size, frame rate or sound
// rate chosen while something is sent or recorded waits in the settings, and the
// first task that finds every output stopped applies it; applying it drops the
// engine and starts it again for the new canvas when one ran before.
//
//   if (auto changed = apply_canvas_change(state, wanted, rates); !changed) ...
//   apply_pending_canvas(state);  // at the end of every task that may stop an output
#pragma once

#include <expected>
#include <string>

#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

[[nodiscard]] Canvas canvas_of(const StudioSettings& settings);
// The sound rate, frame timing, monitoring speakers and sound switches an engine
// started under these settings runs with.
[[nodiscard]] EngineStartSettings engine_rates_of(const StudioSettings& settings);

// The monitoring speakers and the sound switches of `wanted` become the Stage's, and
// a running engine takes those that changed at once; a monitoring that can't start
// there is the answer (the choice stays for the next start).
[[nodiscard]] std::expected<void, std::string> apply_sound_settings(Stage& stage, const EngineStartSettings& wanted);

// What only a new engine picks up, against the one that runs; none when it matches.
[[nodiscard]] std::optional<std::string> restart_notice(const EngineStartSettings& running,
                                                        const StudioSettings& settings);

[[nodiscard]] std::expected<void, std::string> apply_canvas_change(StudioState& state, const Canvas& canvas,
                                                                   const EngineStartSettings& rates);
void apply_pending_canvas(StudioState& state);

}  // namespace corvalith::studio
