// The bodies of the Studio's recording tasks: starting and stopping the recording of
// the program picture through the Studio's own engine, its status, and the changes
// a running recording takes (pause, a new file, a chapter mark).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// The settings' recording folder, else the user's Videos folder joined with "Corvalith".
[[nodiscard]] std::filesystem::path default_recording_folder(const StudioSettings& settings);
// Makes the folder (and its parents) when missing; the failure is the user's sentence.
[[nodiscard]] std::expected<void, std::string> make_recording_folder(const std::filesystem::path& folder);

// A running recording answers its status and changes nothing.
[[nodiscard]] std::expected<json::Value, std::string> start_recording(StudioState& state);
// Never fails: null, also when nothing records. The file is closed when it returns.
[[nodiscard]] json::Value stop_recording(StudioState& state);
// Null when nothing records.
[[nodiscard]] json::Value recording_status(const StudioState& state);

[[nodiscard]] std::expected<void, std::string> set_recording_paused(StudioState& state, bool paused);
[[nodiscard]] std::expected<void, std::string> add_chapter(StudioState& state, const std::string& title);

// The recording goes on in a new file beside its current one, from the next key frame.
[[nodiscard]] std::expected<void, std::string> split_recording_file(StudioState& state);

inline constexpr std::uint64_t kMebibyte = 1024 * 1024;
// Whether the recording's next file is due: at once when the engine needs one, else
// once the current file reached a limit (the time first); never while a new file
// still waits or after the file stopped.
[[nodiscard]] bool auto_split_due(const ziroraraz::RecordingProgress& progress, RecordingLimits limits,
                                  std::chrono::seconds in_file);
// The Studio's upkeep: starts the next file when it is due. `now` is a monotonic
// reading; a refusal is only logged, and the next check tries again.
void check_auto_split(StudioState& state, std::chrono::steady_clock::time_point now);

}  // namespace corvalith::studio
