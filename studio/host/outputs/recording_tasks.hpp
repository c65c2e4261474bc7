// The bodies of the Studio's recording tasks: starting and stopping the recording of
// the program picture through the Studio's own engine, its status, and the changes
// a running recording takes (pause, a new file, a chapter mark).
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// The settings' recording folder, else the user's Videos folder joined with "Corvalith".
[[nodiscard]] std::filesystem::path default_recording_folder(const StudioSettings& settings);

// A running recording answers its status and changes nothing.
[[nodiscard]] std::expected<json::Value, std::string> start_recording(StudioState& state);
// Never fails: null, also when nothing records. The file is closed when it returns.
[[nodiscard]] json::Value stop_recording(StudioState& state);
// Null when nothing records.
[[nodiscard]] json::Value recording_status(const StudioState& state);

[[nodiscard]] std::expected<void, std::string> set_recording_paused(StudioState& state, bool paused);
[[nodiscard]] std::expected<void, std::string> add_chapter(StudioState& state, const std::string& title);

}  // namespace corvalith::studio
