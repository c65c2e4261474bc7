#include "obs/control/obs_rig_requests.hpp"

#include <utility>

#include "base/json/value.hpp"
#include "obs/control/answer_fields.hpp"

namespace corvalith::obs {

async::Task<ObsResult<std::optional<bool>>> obs_source_enabled(const ObsClient& client, std::string scene,
                                                               std::string source) {
  auto found = co_await obs_source_item_id(client, scene, std::move(source));
  if (!found) co_return std::unexpected(std::move(found.error()));
  if (!*found) co_return std::optional<bool>();
  auto answer =
      co_await client.request("GetSceneItemEnabled", request_data("sceneName", scene, "sceneItemId", **found));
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

}  // namespace corvalith::obs
