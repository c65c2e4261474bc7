// The requests the rig sends to an external OBS beyond the common ones: the
// visibility of a scene's first item that shows a source, saving the replay
// buffer with the saved file's path, recording and the replay buffer's start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "obs/control/obs_requests.hpp"

namespace corvalith::obs {

inline constexpr std::string_view kReplayBufferStopped =
    "OBS's replay buffer isn't running. Start it in OBS (Start Replay Buffer under Controls), or turn on \"Start the "
    "replay buffer\" in Studio's show checklist.";

// Whether the first item of the scene showing the source is enabled; none when
// the scene has no such item (GetSceneItemList only: a group's items are not searched).
[[nodiscard]] async::Task<ObsResult<std::optional<bool>>> obs_source_enabled(const ObsClient& client, std::string scene,
                                                                             std::string source);

// Saves the replay buffer; the saved file's path when OBS names one.
[[nodiscard]] async::Task<ObsResult<std::optional<std::string>>> obs_save_replay(const ObsClient& client);

// Starts recording unless GetRecordStatus says it runs already.
[[nodiscard]] async::Task<ObsResult<void>> obs_start_record(const ObsClient& client);
// Starts the replay buffer; one that runs already counts as started.
[[nodiscard]] async::Task<ObsResult<void>> obs_start_replay_buffer(const ObsClient& client);

}  // namespace corvalith::obs
