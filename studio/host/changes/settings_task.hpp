// A new Studio settings document on the window's thread: stored, saved to the
// profile, and put into effect as far as it safely can while outputs run. What a
// running stream can take changes in place (its bitrate); a new canvas or sound
// rate restarts the engine at once when nothing is on the air and otherwise waits
// for the outputs to stop; the rest starts with the next stream. The answer is the
// notes for the user, in the order they arose.
//
//   auto notes = apply_settings_task(state, data_folder, std::move(settings));
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

using SettingsNotes = std::vector<std::string>;

// Fails only when the engine can't start again for a new canvas; the old settings
// are back in place then and nothing was saved.
[[nodiscard]] std::expected<SettingsNotes, std::string> apply_settings_task(StudioState& state,
                                                                            const std::filesystem::path& data_folder,
                                                                            StudioSettings settings);

}  // namespace corvalith::studio
