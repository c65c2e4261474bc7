/*
 * Answers the replay buffer and virtual camera requests by their type name. is_output_request
 * decides whether a type belongs here, and output_request derives the output and the action from
 * parts of the name. Toggle, start and stop go to the shared switch functions; the remaining types
 * read the Studio's statistics once and answer from them, or save the replay after checking them.
 * A success without data is a null value.
 */
#include "server/obsws/obsws_output_requests.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/studio_host/outputs/studio_recording.hpp"
#include "server/obsws/obsws_output_switch.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;

// output_request tells these names apart by prefix and substring, and whatever it doesn't
// recognise falls through to the save, so a new entry here needs its own branch there.
constexpr std::array<std::string_view, 10> kTypes{
    "GetReplayBufferStatus", "StartReplayBuffer",  "StopReplayBuffer",   "ToggleReplayBuffer", "SaveReplayBuffer",
    "GetLastReplayBufferReplay", "GetVirtualCamStatus", "StartVirtualCam", "StopVirtualCam",   "ToggleVirtualCam",
};

constexpr std::uint16_t kOutputNotRunning = 501;

bool active(const json::Value& stats, std::string_view kind) {
  // A value that isn't a boolean counts as not running.
  const auto& a = data_member(data_member(stats, kind), "active");
  return a.is_boolean() && a.get<bool>();
}

async::Task<Result> output_request(engine::EngineRef engine, std::string type) {
  const bool camera = type.find("VirtualCam") != std::string::npos;
  // Both choices are literals, so the view stays valid across the waits below.
  const std::string_view kind = camera ? "virtualcam" : "replay";
  if (type.starts_with("Toggle")) {
    auto toggling = obsws_toggle_output(engine, std::string(kind));
    co_return co_await std::move(toggling);
  }
  if (type.starts_with("Start") || type.starts_with("Stop")) {
    auto switching = obsws_set_output(engine, std::string(kind), type.starts_with("Start"));
    auto done = co_await std::move(switching);
    if (!done) co_return std::unexpected(std::move(done.error()));
    co_return nullptr;
  }
  auto reading = obsws_studio_stats(engine);
  auto stats = co_await std::move(reading);
  if (!stats) co_return std::unexpected(std::move(stats.error()));
  if (type == "GetReplayBufferStatus" || type == "GetVirtualCamStatus") {
    co_return json::Value{{"outputActive", active(*stats, kind)}};
  }
  if (type == "GetLastReplayBufferReplay") {
    // Read without looking at `active`: the last path can be asked for while the buffer is off.
    const auto& last = data_member(data_member(*stats, "replay"), "last");
    if (!last.is_string()) {
      co_return std::unexpected(
          engine::obsws_request_error(engine::kObswsResourceNotFound, "No replay has been saved yet."));
    }
    co_return json::Value{{"savedReplayPath", last}};
  }
  // SaveReplayBuffer
  if (!active(*stats, "replay")) {
    // Answered from the statistics, so studio_save_replay isn't called while the buffer is off.
    co_return std::unexpected(engine::obsws_request_error(kOutputNotRunning, "The replay buffer is not running."));
  }
  auto saving = engine::studio_save_replay(*engine);
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(obsws_status_from_error(saved.error()));
  co_return nullptr;
}

}  // namespace

bool is_output_request(std::string_view type) { return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end(); }

async::Task<engine::ObswsResult<json::Value>> handle_output_request(engine::EngineRef engine, std::string type,
                                                                    json::Value /*data*/) {
  auto running = output_request(std::move(engine), std::move(type));
  co_return co_await std::move(running);
}

}  // namespace corvalith::server
