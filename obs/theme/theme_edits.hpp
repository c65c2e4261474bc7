// The small edits with which theme scenes and sources go into OBS and come
// out again. Removals and showing count what OBS reports as already gone
// (status 600) as done, so a take-out can be repeated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "obs/control/obs_requests.hpp"

namespace corvalith::obs {

// The first item of the scene that shows the source.
[[nodiscard]] async::Task<ObsResult<std::optional<std::int64_t>>> obs_find_scene_item(const ObsClient& client,
                                                                                      std::string scene,
                                                                                      std::string source);
// Adds the source at the bottom of the scene unless an item already shows it;
// true when it added one.
[[nodiscard]] async::Task<ObsResult<bool>> obs_ensure_in_scene(const ObsClient& client, std::string scene,
                                                               std::string source);
[[nodiscard]] async::Task<ObsResult<void>> obs_show_scene_item(const ObsClient& client, std::string scene,
                                                               std::int64_t item_id);
[[nodiscard]] async::Task<ObsResult<void>> obs_remove_source_from_scene(const ObsClient& client, std::string scene,
                                                                        std::string source);
[[nodiscard]] async::Task<ObsResult<void>> obs_remove_input(const ObsClient& client, std::string input);
[[nodiscard]] async::Task<ObsResult<void>> obs_remove_scene(const ObsClient& client, std::string scene);

}  // namespace corvalith::obs
