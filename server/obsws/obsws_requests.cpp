/*
 * Takes one request object, checks its shape, answers it and wraps the outcome in a response that
 * echoes the request's type and id. The runner validates first and then awaits the dispatcher,
 * which refuses unlisted types, answers two general requests itself and hands the rest to the
 * Studio. Failures come back as values with a code and a comment, so both outcomes end in the same
 * response shape. After the success of a listed state-changing type, the runner wakes the engine's
 * obs-websocket hub. The statistics and timecode helpers are plain conversions that share no state
 * with this path.
 */
#include "server/obsws/obsws_requests.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/version.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_messages.hpp"
#include "server/obsws/obsws_studio_requests.hpp"

namespace corvalith::server {

namespace {

// Matched exactly and case-sensitively by a linear scan. A type left out of the table still runs,
// but its success does not wake the hub.
constexpr std::string_view kStateChanging[] = {
    "CreateScene", "RemoveScene", "SetCurrentProgramScene", "SetCurrentPreviewScene", "CreateSceneCollection",
    "SetCurrentSceneCollection", "SetCurrentProfile", "CreateInput", "SetInputName", "SetInputSettings",
    "SetInputMute", "ToggleInputMute", "SetInputVolume", "SetInputAudioBalance", "SetInputAudioMonitorType",
    "SetInputAudioSyncOffset", "SetInputAudioTracks", "CreateSceneItem", "DuplicateSceneItem", "RemoveSceneItem",
    "SetSceneItemEnabled", "SetSceneItemIndex", "SetSceneItemLocked", "SetSceneItemTransform",
    "CreateSourceFilter", "RemoveSourceFilter", "SetSourceFilterEnabled", "SetSourceFilterIndex",
    "SetSourceFilterSettings", "StartStream", "StopStream", "ToggleStream", "StartRecord", "StopRecord",
    "ToggleRecord", "PauseRecord", "ResumeRecord", "ToggleRecordPause", "SplitRecordFile", "CreateRecordChapter",
    "StartReplayBuffer", "StopReplayBuffer", "ToggleReplayBuffer", "SaveReplayBuffer", "StartVirtualCam",
    "StopVirtualCam", "ToggleVirtualCam", "SetCurrentSceneTransition", "SetCurrentSceneTransitionDuration",
    "SetCurrentSceneTransitionSettings", "SetTBarPosition", "TriggerStudioModeTransition", "SetMediaInputCursor",
    "TriggerMediaInputAction", "SetStudioModeEnabled",
};
// Adding or dropping a name fails the build until this number follows.
static_assert(std::size(kStateChanging) == 55);

json::Value status(bool ok, std::uint16_t code, std::optional<std::string> comment) {
  json::Value s{{"result", ok}, {"code", code}};
  if (comment) s["comment"] = std::move(*comment);
  return s;
}

json::Value response(std::string type, json::Value id, json::Value request_status) {
  return json::Value{{"requestType", std::move(type)}, {"requestId", std::move(id)},
                     {"requestStatus", std::move(request_status)}};
}

bool known_request(std::string_view type) {
  const auto names = engine::obsws_request_names();
  return std::find(names.begin(), names.end(), type) != names.end();
}

// Walks from the document through `outer` to `name`, skipping an empty key: "" with "disk_free_mb"
// reads the top level, "engine" with "cpu" reads one level down. A missing step or a value that is
// not a number gives 0.0, and an integer such as 12 comes back as 12.0.
json::Value measurement(const json::Value& doc, std::string_view outer, std::string_view name) {
  const json::Value* v = &doc;
  for (std::string_view key : {outer, name}) {
    if (key.empty()) continue;
    if (!v->is_object()) return 0.0;
    auto it = v->find(key);
    if (it == v->end()) return 0.0;
    v = &*it;
  }
  if (!v->is_number()) return 0.0;
  const double d = v->get<double>();
  // JSON can express neither infinity nor NaN, so such a figure becomes null.
  if (!std::isfinite(d)) return nullptr;
  return d;
}

// Stricter than `measurement`: -1 and 5.0 both fail the whole-count check and read as 0.
json::Value count(const json::Value& doc, std::string_view outer, std::string_view name) {
  if (!doc.is_object()) return 0;
  auto o = doc.find(outer);
  if (o == doc.end() || !o->is_object()) return 0;
  auto it = o->find(name);
  if (it == o->end() || !is_whole_count(*it)) return 0;
  return it->get<std::uint64_t>();
}

}  // namespace

bool state_changing_request_type(std::string_view type) {
  return std::find(std::begin(kStateChanging), std::end(kStateChanging), type) != std::end(kStateChanging);
}

json::Value get_version_data() {
  return json::Value{{"obsVersion", std::string(base::version())},
                     {"obsWebSocketVersion", std::string(kObswsVersion)},
                     {"rpcVersion", 1},
                     {"availableRequests", engine::request_names_to_json()},
                     {"supportedImageFormats", json::Value::array({"png"})},
                     {"platform", "windows"},
                     {"platformDescription", "Corvalith on windows"}};
}

json::Value get_hotkey_list_data() { return json::Value{{"hotkeys", engine::hotkey_names_to_json()}}; }

json::Value stats_data(const json::Value& stats) {
  return json::Value{{"cpuUsage", measurement(stats, "engine", "cpu")},
                     {"memoryUsage", measurement(stats, "engine", "memory_mb")},
                     {"availableDiskSpace", measurement(stats, "", "disk_free_mb")},
                     {"activeFps", measurement(stats, "engine", "fps")},
                     {"averageFrameRenderTime", measurement(stats, "engine", "frame_ms")},
                     {"renderSkippedFrames", count(stats, "engine", "lagged")},
                     {"renderTotalFrames", count(stats, "engine", "frames")},
                     {"outputSkippedFrames", count(stats, "stream", "dropped")},
                     {"outputTotalFrames", count(stats, "stream", "frames")},
                     {"webSocketSessionIncomingMessages", 0},
                     {"webSocketSessionOutgoingMessages", 0}};
}

std::string timecode_text(double seconds) {
  const double ms_float = std::max(seconds, 0.0) * 1000.0;
  // The bound is 2^64 once rounded to a double. Converting a value that large to a 64-bit integer
  // would be undefined, so it is capped first. Fractions of a millisecond are cut off, not
  // rounded.
  const std::uint64_t ms = ms_float >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                               : static_cast<std::uint64_t>(ms_float);
  // 3725.5 seconds are 3725500 ms: 1 hour, 62 % 60 = 2 minutes, 3725 % 60 = 5 seconds and 500 ms.
  return fmt::format("{:02}:{:02}:{:02}.{:03}", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
}

async::Task<engine::ObswsResult<json::Value>> obsws_dispatch_request(engine::EngineRef engine, std::string_view type,
                                                                     json::Value data) {
  // Comes first, so a type missing from the list is refused whatever the handlers below would make
  // of it.
  if (!known_request(type)) {
    co_return std::unexpected(engine::obsws_request_error(kObswsUnknownRequestType, "Unknown request type."));
  }
  if (type == "GetVersion") co_return get_version_data();
  if (type == "GetHotkeyList") co_return get_hotkey_list_data();
  // `type` only views the caller's text, so the Studio's handler gets its own copy.
  auto studio = run_studio_request(std::move(engine), std::string(type), std::move(data));
  co_return co_await std::move(studio);
}

async::Task<json::Value> obsws_run_request(engine::EngineRef engine, json::Value request) {
  json::Value id = nullptr;
  if (request.is_object()) {
    // Copied before the checks so that failures carry it too. Its JSON type is not restricted:
    // {"a":1} is echoed as it came, and an absent id stays null.
    if (auto it = request.find("requestId"); it != request.end()) id = *it;
  }
  auto type_it = request.is_object() ? request.find("requestType") : request.end();
  if (!request.is_object() || type_it == request.end() || !type_it->is_string()) {
    co_return response("", std::move(id),
                       status(false, kObswsMissingRequestType, "Your request is missing the `requestType`."));
  }
  std::string type = type_it->get<std::string>();
  json::Value data = json::Value::object();
  // Absent and null both leave `data` as an empty object, so handlers are given an object in every
  // case.
  if (auto it = request.find("requestData"); it != request.end() && !it->is_null()) {
    if (!it->is_object()) {
      co_return response(std::move(type), std::move(id),
                         status(false, engine::kObswsInvalidRequestFieldType, "`requestData` must be an object."));
    }
    data = std::move(*it);
  }
  // The dispatcher views `type`, which therefore has to stay unmoved in this frame until the await
  // has finished.
  auto dispatch = obsws_dispatch_request(engine, type, std::move(data));
  auto outcome = co_await std::move(dispatch);
  if (!outcome) {
    co_return response(std::move(type), std::move(id),
                       status(false, outcome.error().code, std::move(outcome.error().comment)));
  }
  // `type` is copied here, not moved, because the state-changing check below still reads it.
  json::Value out = response(type, std::move(id), status(true, kObswsSuccess, std::nullopt));
  if (!outcome->is_null()) out["responseData"] = std::move(*outcome);
  // Failures have already returned, so a refused request wakes nothing.
  if (state_changing_request_type(type)) engine->obsws().wake();
  co_return out;
}

}  // namespace corvalith::server
