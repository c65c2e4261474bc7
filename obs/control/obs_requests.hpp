// The single operations the program runs against an external OBS: scenes with
// their items, inputs, finding and showing items, the program scene, muting,
// starting and stopping the stream and whether it runs. Each takes the caller's
// open client, sends its requests one after another and keeps no state.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "obs/client/obs_client.hpp"

namespace corvalith::obs {

struct ObsSceneItem {
  std::int64_t id = 0;
  std::string source;
  bool enabled = false;
  std::optional<std::string> kind;  // none for a scene or group
  bool operator==(const ObsSceneItem&) const = default;
};
CORVALITH_JSON_RECORD(ObsSceneItem);

struct ObsScene {
  std::string name;
  std::vector<ObsSceneItem> items;
  bool operator==(const ObsScene&) const = default;
};
CORVALITH_JSON_RECORD(ObsScene);

// Scenes from OBS's top one (highest sceneIndex) down.
struct ObsSceneList {
  std::optional<std::string> current;
  std::vector<ObsScene> scenes;
  bool operator==(const ObsSceneList&) const = default;
};
CORVALITH_JSON_RECORD(ObsSceneList);

struct ObsInput {
  std::string name;
  std::string kind;  // unversionedInputKind
  bool operator==(const ObsInput&) const = default;
};
CORVALITH_JSON_RECORD(ObsInput);

struct ObsProgramScene {
  std::optional<std::string> current;
  std::vector<std::string> names;
  bool operator==(const ObsProgramScene&) const = default;
};

template <class T>
using ObsResult = std::expected<T, ObsError>;

[[nodiscard]] async::Task<ObsResult<ObsSceneList>> obs_list_scenes(const ObsClient& client);
[[nodiscard]] async::Task<ObsResult<ObsProgramScene>> obs_program_scene(const ObsClient& client);
[[nodiscard]] async::Task<ObsResult<std::vector<ObsInput>>> obs_list_inputs(const ObsClient& client);
[[nodiscard]] async::Task<ObsResult<std::optional<std::int64_t>>> obs_source_item_id(const ObsClient& client,
                                                                                     std::string scene,
                                                                                     std::string source);
[[nodiscard]] async::Task<ObsResult<void>> obs_set_source_visible(const ObsClient& client, std::string scene,
                                                                  std::int64_t item_id, bool visible);
[[nodiscard]] async::Task<ObsResult<void>> obs_set_program_scene(const ObsClient& client, std::string scene);
[[nodiscard]] async::Task<ObsResult<void>> obs_set_input_mute(const ObsClient& client, std::string input, bool muted);
[[nodiscard]] async::Task<ObsResult<void>> obs_start_stream(const ObsClient& client);
[[nodiscard]] async::Task<ObsResult<void>> obs_stop_stream(const ObsClient& client);
[[nodiscard]] async::Task<ObsResult<bool>> obs_stream_status(const ObsClient& client);

inline constexpr std::string_view kNowhereToStream =
    "OBS has nowhere to stream to. In OBS open Settings, Stream, pick your platform and add the stream key, then try "
    "again.";

// The microphone capture kinds, on each system OBS runs on.
[[nodiscard]] bool is_mic_input_kind(std::string_view kind);
// An input of that name is a microphone and not one of OBS's global audio inputs.
[[nodiscard]] bool check_obs_mic_kind(const std::vector<std::string>& left_out, const std::vector<ObsInput>& inputs,
                                      std::string_view name);

}  // namespace corvalith::obs
