/*
 * Turns the obs-websocket media and screenshot requests into Studio commands, and the Studio's
 * answers into protocol data. `handle_media_request` picks one of two paths by type. Both first
 * resolve the input or source the client names, then check the other fields, and only then send
 * the media or picture command, so a bad field is refused before the Studio acts. An error at any
 * step ends the request and goes back to the caller as it is.
 */
#include "server/obsws/obsws_media_requests.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "base/text/ascii.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;

// Must agree with the branches of `handle_media_request`: a type added here alone would be claimed
// by `is_media_request` and then answered as unknown.
constexpr std::array<std::string_view, 5> kTypes{
    "GetMediaInputStatus", "SetMediaInputCursor", "TriggerMediaInputAction", "GetSourceScreenshot",
    "SaveSourceScreenshot",
};

// `kActions` is searched by `obs` and `kStates` by `studio`, so an action goes from client to
// Studio and a state the other way.
struct Pair {
  std::string_view obs;
  std::string_view studio;
};
constexpr std::array<Pair, 7> kActions{{
    {"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PLAY", "play"},
    {"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PAUSE", "pause"},
    {"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PLAY_PAUSE", "play_pause"},
    {"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_RESTART", "restart"},
    {"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_STOP", "stop"},
    {"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_NEXT", "next"},
    {"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PREVIOUS", "previous"},
}};
constexpr std::array<Pair, 7> kStates{{
    {"OBS_MEDIA_STATE_PLAYING", "playing"},
    {"OBS_MEDIA_STATE_PAUSED", "paused"},
    {"OBS_MEDIA_STATE_STOPPED", "stopped"},
    {"OBS_MEDIA_STATE_ENDED", "ended"},
    {"OBS_MEDIA_STATE_OPENING", "opening"},
    {"OBS_MEDIA_STATE_BUFFERING", "buffering"},
    {"OBS_MEDIA_STATE_ERROR", "error"},
}};

// Bounds for the width asked of the Studio; `kWidest` also serves when the client gives no usable
// width.
constexpr std::uint32_t kNarrowest = 64;
constexpr std::uint32_t kWidest = 640;

// One command serves all three media requests: with neither `action` nor `seek` it only asks for
// the status. `engine` is a reference, so the caller must keep it alive until the task is done.
async::Task<Result> media_control(const engine::EngineRef& engine, std::string input,
                                  std::optional<std::string> action, std::optional<std::int64_t> seek) {
  auto running = run_studio_command(engine, studio::command::Media{std::move(input), std::move(action), seek});
  co_return co_await std::move(running);
}

json::Value media_status_data(const json::Value& status) {
  // An empty answer gives the same three members as a full one, so a client always finds them.
  if (!status.is_object() || status.empty()) {
    return json::Value{{"mediaCursor", nullptr}, {"mediaDuration", nullptr}, {"mediaState", "OBS_MEDIA_STATE_NONE"}};
  }
  const auto& state = data_member(status, "state");
  // A state that isn't text is looked up as an empty word, which matches no entry and so gives
  // OBS_MEDIA_STATE_NONE.
  return json::Value{{"mediaCursor", data_member(status, "time_ms")},
                     {"mediaDuration", data_member(status, "duration_ms")},
                     {"mediaState", std::string(media_state_name(state.is_string() ? state.get_ref<const std::string&>()
                                                                                   : std::string_view()))}};
}

// `type` and `data` are references held across the awaits. They stay valid because
// `handle_media_request` owns both and waits for this task to end.
async::Task<Result> media_request(engine::EngineRef engine, const std::string& type, const json::Value& data) {
  // Resolved before the other fields are read, so an unknown input is reported even when the
  // cursor or action is wrong too.
  auto resolving = resolve_input(engine, data);
  auto input = co_await std::move(resolving);
  if (!input) co_return std::unexpected(std::move(input.error()));
  std::optional<std::string> action;
  std::optional<std::int64_t> seek;
  if (type == "SetMediaInputCursor") {
    auto given = require_value(data, "mediaCursor");
    if (!given) co_return std::unexpected(std::move(given.error()));
    // Fractions, quoted numbers and integers past the signed 64-bit range fail here as a wrong
    // type. -1 passes and is refused below as out of range.
    auto cursor = engine::obsws_field_type(signed_id(*given), engine::ObswsField::MediaCursor);
    if (!cursor) co_return std::unexpected(std::move(cursor.error()));
    if (*cursor < 0) co_return std::unexpected(field_out_of_range("`mediaCursor` must be >= 0."));
    seek = *cursor;
  } else if (type == "TriggerMediaInputAction") {
    auto name = require_string(data, "mediaAction");
    if (!name) co_return std::unexpected(std::move(name.error()));
    const auto code = media_action_code(*name);
    if (!code) co_return std::unexpected(field_out_of_range("Unsupported `mediaAction`."));
    action = std::string(*code);
  }
  auto controlling = media_control(engine, std::move(*input), std::move(action), seek);
  auto status = co_await std::move(controlling);
  if (!status) co_return std::unexpected(std::move(status.error()));
  if (type == "GetMediaInputStatus") co_return media_status_data(*status);
  // A seek or an action drops the status it got; null becomes a reply without data.
  co_return nullptr;
}

engine::ObswsResult<std::string> image_format(const json::Value& data) { return require_string(data, "imageFormat"); }

async::Task<Result> screenshot_request(engine::EngineRef engine, const std::string& type, const json::Value& data) {
  auto resolving = resolve_source(engine, data);
  auto source = co_await std::move(resolving);
  if (!source) co_return std::unexpected(std::move(source.error()));
  // Both requests need a text format, but its value is checked only for GetSourceScreenshot: a
  // save as "bmp" is told about the path, not the format.
  auto format = image_format(data);
  if (!format) co_return std::unexpected(std::move(format.error()));
  if (type == "SaveSourceScreenshot") {
    // Read only so that a missing or mistyped path gets its own error; the value goes nowhere.
    auto path = require_string(data, "imageFilePath");
    if (!path) co_return std::unexpected(std::move(path.error()));
    // A client's path would let it write any file this program may write.
    co_return std::unexpected(engine::obsws_request_error(
        engine::kObswsRequestProcessingFailed,
        "Saving to a path chosen in `imageFilePath` isn't supported. Use GetSourceScreenshot to get the picture."));
  }
  // "PNG" and "Png" pass; "png " with a space doesn't, as nothing is trimmed.
  if (base::ascii_lower(*format) != "png") {
    co_return std::unexpected(field_out_of_range("Only PNG screenshots (`png`) are supported."));
  }
  // Only the width is passed on; an `imageHeight` in the request isn't read.
  auto taking = run_studio_command(
      engine, studio::command::Picture{studio::FilterTarget{std::move(*source), std::nullopt}, screenshot_width(data), true});
  auto picture = co_await std::move(taking);
  if (!picture) co_return std::unexpected(std::move(picture.error()));
  co_return json::Value{{"imageData", data_member(*picture, "image")}};
}

}  // namespace

bool is_media_request(std::string_view type) { return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end(); }

async::Task<engine::ObswsResult<json::Value>> handle_media_request(engine::EngineRef engine, std::string type,
                                                                   json::Value data) {
  if (type == "GetSourceScreenshot" || type == "SaveSourceScreenshot") {
    auto taking = screenshot_request(std::move(engine), type, data);
    co_return co_await std::move(taking);
  }
  if (type == "GetMediaInputStatus" || type == "SetMediaInputCursor" || type == "TriggerMediaInputAction") {
    auto running = media_request(std::move(engine), type, data);
    co_return co_await std::move(running);
  }
  // Answers a type that was sent here without asking `is_media_request` first.
  co_return std::unexpected(engine::obsws_request_error(kObswsUnknownRequestType, "Unknown request type."));
}

// The view points to a literal in the table, so it outlives the argument.
std::optional<std::string_view> media_action_code(std::string_view obs_action) {
  for (const auto& a : kActions) {
    if (a.obs == obs_action) return a.studio;
  }
  return std::nullopt;
}

std::string_view media_state_name(std::string_view state) {
  for (const auto& s : kStates) {
    if (s.studio == state) return s.obs;
  }
  return "OBS_MEDIA_STATE_NONE";
}

std::uint32_t screenshot_width(const json::Value& data) {
  const auto& given = data_member(data, "imageWidth");
  std::uint64_t width = kWidest;
  // Only numbers held as integers are taken: 300 counts, but 320.0 and 3e2 don't and leave the
  // default. So does a negative number, which gives 640 and not the lower bound.
  if (given.is_number_unsigned()) {
    width = given.get<std::uint64_t>();
  } else if (given.is_number_integer() && given.get<std::int64_t>() >= 0) {
    width = static_cast<std::uint64_t>(given.get<std::int64_t>());
  }
  if (width > std::numeric_limits<std::uint32_t>::max()) width = kWidest;
  // Clamped before it is narrowed, so the cast loses nothing: 10 and 0 become 64, 1920 becomes
  // 640, 300 stays.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(width, kNarrowest, kWidest));
}

}  // namespace corvalith::server
