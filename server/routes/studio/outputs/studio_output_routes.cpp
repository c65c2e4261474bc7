/*
 * Turns requests into engine or host calls for the Studio's status, its recording and replay
 * buffer, and the remux of a finished file. The two on/off routes share switch_route and differ
 * only in the engine function they pass to it. The remux alone calls the host itself, once the
 * path has been checked. Apart from the status, which has no error branch, each route turns a
 * failed step into an error reply and stops there.
 */
#include "server/routes/studio/outputs/studio_output_routes.hpp"

#include <algorithm>
#include <string_view>
#include <array>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/text/ascii.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

// On or off; other members are ignored.
struct SwitchBody {
  bool on = false;
};
CORVALITH_JSON_RECORD(SwitchBody);
CORVALITH_JSON_RECORD_FORM(SwitchBody, "OnBody", json::field("on", &SwitchBody::on));

struct RemuxBody {
  std::string file;
};
CORVALITH_JSON_RECORD(RemuxBody);
CORVALITH_JSON_RECORD_FORM(RemuxBody, "RemuxBody", json::field("file", &RemuxBody::file));

constexpr std::string_view kRemuxRule = "file: a whole path to an MKV, FLV, TS, MOV or MP4 recording.";
// Kept in lower case, because the path's extension is lowered before it is looked up here.
constexpr std::array<std::string_view, 6> kRecordingExtensions = {"mkv", "flv", "ts", "mov", "mp4", "m3u8"};

using Switch = async::Task<engine::EngineResult<json::Value>> (*)(const engine::Engine&, bool);

// Takes state by reference, which works because record_route and replay_route await it inside
// their own frames, where their copy is still alive.
async::Task<Response> switch_route(const ServerState& state, Request& request, Switch change) {
  auto body = co_await read_json_body<SwitchBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto switching = change(*state.engine, body->on);
  auto switched = co_await std::move(switching);
  if (!switched) co_return studio_engine_error_reply(std::move(switched.error()));
  co_return studio_value_reply(200, *switched);
}

}  // namespace

bool is_remuxable_path(std::string_view path) {
  if (path.size() > 4096 || !path.starts_with('/')) return false;
  const auto slash = path.find_last_of('/');
  // Only the last part of the path counts: for "/rec.d/take" it is "take", so the folder's dot
  // doesn't pass for an extension. For "/rec/a.b.flv" the last dot gives "flv".
  const std::string_view last = path.substr(slash + 1);
  const auto dot = last.find_last_of('.');
  // A dot at position 0 means a name like ".mp4", with nothing before the extension.
  if (last == ".." || dot == std::string_view::npos || dot == 0) return false;
  const std::string ext = base::ascii_lower(last.substr(dot + 1));
  return std::ranges::find(kRecordingExtensions, ext) != kRecordingExtensions.end();
}

async::Task<Response> studio_status_route(ServerState state, Request& /*request*/) {
  auto reading = engine::studio_status(*state.engine);
  // An absent Studio is no error here: the status itself says so and the reply stays 200.
  const auto status = co_await std::move(reading);
  co_return studio_value_reply(200, engine::studio_engine_status_to_json(status));
}

async::Task<Response> record_route(ServerState state, Request& request) {
  auto switching = switch_route(state, request, engine::studio_set_recording);
  co_return co_await std::move(switching);
}

async::Task<Response> replay_route(ServerState state, Request& request) {
  auto switching = switch_route(state, request, engine::studio_set_replay_buffer);
  co_return co_await std::move(switching);
}

async::Task<Response> replay_save_route(ServerState state, Request& /*request*/) {
  auto saving = engine::studio_save_replay(*state.engine);
  auto saved = co_await std::move(saving);
  if (!saved) co_return studio_engine_error_reply(std::move(saved.error()));
  co_return studio_value_reply(200, *saved);
}

async::Task<Response> remux_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<RemuxBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Checked before the host is looked up, so a bad path gets 400 whether or not the Studio is
  // there.
  if (!is_remuxable_path(body->file)) co_return studio_error_reply(api_error(400, "invalid", std::string(kRemuxRule)));
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  // The path is moved out here, so body->file must not be read afterwards.
  auto asking = (*host)->remux(std::move(body->file));
  auto remuxing = engine::from_host(co_await std::move(asking));
  if (!remuxing) co_return studio_engine_error_reply(std::move(remuxing.error()));
  co_return studio_value_reply(200, *remuxing);
}

}  // namespace corvalith::server
