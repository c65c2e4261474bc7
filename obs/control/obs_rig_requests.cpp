#include "obs/control/obs_rig_requests.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "obs/control/answer_fields.hpp"

namespace corvalith::obs {

bool is_audio_capture_kind(std::string_view kind) {
  constexpr std::array<std::string_view, 10> kSoundOnly{
      "wasapi_input_capture",  "wasapi_output_capture", "wasapi_process_output_capture", "coreaudio_input_capture",
      "coreaudio_output_capture", "pulse_input_capture", "pulse_output_capture",      "alsa_input_capture",
      "jack_output_capture",   "sck_audio_capture"};
  return std::find(kSoundOnly.begin(), kSoundOnly.end(), kind) != kSoundOnly.end();
}

async::Task<ObsResult<std::optional<bool>>> obs_source_enabled(const ObsClient& client, std::string scene,
                                                               std::string source) {
  auto found = co_await obs_source_item_id(client, scene, std::move(source));
  if (!found) co_return std::unexpected(std::move(found.error()));
  if (!*found) co_return std::optional<bool>();
  auto answer = co_await client.request("GetSceneItemEnabled", request_data("sceneName", scene, "sceneItemId", **found));
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto on = bool_field(*answer, "sceneItemEnabled");
  if (!on) co_return std::unexpected(classify_obs_error(std::move(on.error())));
  co_return std::optional<bool>(*on);
}

async::Task<ObsResult<std::optional<std::string>>> obs_save_replay(const ObsClient& client) {
  auto saved = co_await client.request("SaveReplayBuffer");
  if (!saved) {
    if (saved.error().status == kStatusOutputNotRunning) {
      co_return std::unexpected(ObsError(obs_error::Other{std::string(kReplayBufferStopped)}));
    }
    co_return std::unexpected(classify_obs_error(std::move(saved.error())));
  }
  // The save is done whatever this answers; the path is a courtesy.
  auto last = co_await client.request("GetLastReplayBufferReplay");
  if (!last) co_return std::optional<std::string>();
  auto path = text_field(*last, "savedReplayPath");
  if (!path || path->empty()) co_return std::optional<std::string>();
  co_return std::optional<std::string>(std::move(*path));
}

async::Task<ObsResult<void>> obs_start_record(const ObsClient& client) {
  auto status = co_await client.request("GetRecordStatus");
  if (!status) co_return std::unexpected(classify_obs_error(std::move(status.error())));
  auto active = bool_field(*status, "outputActive");
  if (!active) co_return std::unexpected(classify_obs_error(std::move(active.error())));
  if (*active) co_return ObsResult<void>{};
  auto started = co_await client.request("StartRecord");
  if (started || started.error().status == kStatusOutputRunning) co_return ObsResult<void>{};
  co_return std::unexpected(classify_obs_error(std::move(started.error())));
}

async::Task<ObsResult<void>> obs_start_replay_buffer(const ObsClient& client) {
  auto started = co_await client.request("StartReplayBuffer");
  if (started || started.error().status == kStatusOutputRunning) co_return ObsResult<void>{};
  co_return std::unexpected(classify_obs_error(std::move(started.error())));
}

std::optional<bool> obs_scene_is_empty(const ObsSceneList& list, std::string_view scene) {
  auto find = [&](std::string_view name) -> const ObsScene* {
    auto it = std::find_if(list.scenes.begin(), list.scenes.end(), [&](const ObsScene& s) { return s.name == name; });
    return it == list.scenes.end() ? nullptr : &*it;
  };
  if (find(scene) == nullptr) return std::nullopt;
  std::set<std::string, std::less<>> visited{std::string(scene)};
  std::vector<std::string> stack{std::string(scene)};
  while (!stack.empty()) {
    const std::string name = std::move(stack.back());
    stack.pop_back();
    const ObsScene* current = find(name);
    if (current == nullptr) continue;
    for (const auto& item : current->items) {
      if (!item.enabled) continue;
      if (!item.kind) {
        // No input kind: a nested scene when the list has one of that name, else a group, which shows.
        if (find(item.source) == nullptr) return false;
        if (visited.insert(item.source).second) stack.push_back(item.source);
        continue;
      }
      if (!is_audio_capture_kind(*item.kind)) return false;
    }
  }
  return true;
}

}  // namespace corvalith::obs
