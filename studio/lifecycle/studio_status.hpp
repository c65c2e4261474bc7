// The Studio's overall state as the open, switch, close and status tasks answer it,
// and the settings the Studio runs with (read from the current profile on first use).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "studio/lifecycle/studio_state.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kEngineLabel = "Ziroraraz 4.1.1";
inline constexpr std::string_view kStudioName = "corvalith";

struct StudioStatus {
  bool available = true;
  bool open = false;
  std::optional<std::string> engine;
  std::optional<std::string> name;
  std::optional<Recovered> previous_session;  // the first open after a run that didn't close
  friend bool operator==(const StudioStatus&, const StudioStatus&) = default;
};

[[nodiscard]] StudioStatus studio_status(const StudioState& state);

// The settings held in the state, read from the profile's file (its ".bak" copy,
// else the defaults) the first time.
const StudioSettings& studio_settings(StudioState& state, const std::filesystem::path& data_folder);
// The profile's settings as its file holds them, whatever the state holds.
[[nodiscard]] StudioSettings profile_file_settings(const StudioState& state, const std::filesystem::path& data_folder);

// The session marker for what runs now.
[[nodiscard]] Recovered studio_activity(const StudioState& state);

}  // namespace corvalith::studio
