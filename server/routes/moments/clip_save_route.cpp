#include "server/routes/moments/clip_save_route.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/tasks/vertical_clip.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "show/markers/markers.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::server {

namespace {

struct ClipBody {
  std::optional<std::string> label;
};
CORVALITH_JSON_RECORD(ClipBody);
CORVALITH_JSON_RECORD_FORM(ClipBody, "ClipBody", json::field("label", &ClipBody::label, json::kDefault));

constexpr std::size_t kClipLabelChars = 200;

}  // namespace

async::Task<Response> save_replay_route(ServerState state, Request& request) {
  auto read = read_json_body<ClipBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Counted as sent, before trimming.
  if (body->label && base::count_chars(*body->label) > kClipLabelChars) {
    co_return invalid_reply("label: 200 characters at most.");
  }
  const engine::Engine& engine = *state.engine;
  auto obtaining = show::rig_require_studio_running(engine);
  auto rig = co_await std::move(obtaining);
  if (!rig) co_return engine_error_reply(std::move(rig.error()));
  auto saving = show::rig_save_replay(engine, *rig);
  auto path = co_await std::move(saving);
  if (!path) co_return engine_error_reply(std::move(path.error()));
  // OBS names its file at once; the Studio's file is handed over by the replay-file wait.
  if (*path) engine::vertical_clip_prepare(engine, std::filesystem::path(**path));

  std::string label(base::trim(body->label.value_or("")));
  if (label.empty()) label = "Clip saved";
  // The file stays saved when the marker can't be stored.
  auto marking = show::add_marker(engine, std::move(label), core::MomentKind::Clip, std::nullopt, true);
  auto marker = co_await std::move(marking);
  if (!marker) co_return engine_error_reply(std::move(marker.error()));
  json::Value out = json::Value::object();
  out["saved"] = true;
  out["path"] = *path ? json::Value(**path) : json::Value();
  out["marker"] = json::to_value(*marker);
  co_return json_reply(201, json::value_to_text(out));
}

}  // namespace corvalith::server
