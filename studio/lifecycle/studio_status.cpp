/*
 * Answers questions about a StudioState: whether it is open, which settings it runs with and what
 * is running. Status and activity are worked out anew on each call, while the settings are read
 * from file once and then kept in the state.
 */
#include "studio/lifecycle/studio_status.hpp"

#include "studio/lifecycle/collection_files.hpp"
#include "studio/settings/profile_settings_read.hpp"

namespace corvalith::studio {

StudioStatus studio_status(const StudioState& state) {
  StudioStatus status;
  status.open = state.stage != nullptr;
  if (status.open) {
    status.engine = std::string(kEngineLabel);
    status.name = state.engine_label;
  }
  return status;
}

const StudioSettings& studio_settings(StudioState& state, const std::filesystem::path& data_folder) {
  // Later changes to the file aren't seen while the state holds settings. The reference points
  // into the state and lasts no longer than they do.
  if (!state.settings) state.settings = profile_file_settings(state, data_folder);
  return *state.settings;
}

StudioSettings profile_file_settings(const StudioState& state, const std::filesystem::path& data_folder) {
  // The library is read only when the state names no profile path.
  const auto path = state.profile_path ? *state.profile_path : profile_file_of(data_folder, read_studio_library(data_folder));
  return read_profile_settings(path).value_or(studio_settings_default());
}

Recovered studio_activity(const StudioState& state) {
  Recovered r;
  r.record = state.recording.has_value();
  r.replay = state.replay_buffer.has_value();
  // Encode groups alone count as live.
  r.live = state.stream_output.has_value() || !state.encode_groups.empty();
  return r;
}

}  // namespace corvalith::studio
