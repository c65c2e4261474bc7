/*
 * Serves the settings of the link to OBS: its status, a change typed by hand, detection, and the
 * return to automatic mode. Both changes end in status_answer, the path the plain status request
 * takes too, so the page gets one shape from all three. A typed change passes two filters first,
 * the body reader for its form and check_obs_link_change for its values; an error at any step is
 * answered at once and later steps don't run.
 */
#include "server/routes/core/obs_link_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/obs/obs_link_settings.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// The password member of PUT /obs: left out keeps the saved one, null removes
// it, a text replaces it. Anything else doesn't fit the body.
struct PasswordMember {
  // Stays Keep when the member is left out, because Codec::read below runs only for a member that
  // is present.
  engine::ObsPasswordChange change = engine::ObsPasswordChange::Keep;
  std::string text;
};

struct ObsBody {
  std::string host;
  // The type sets the upper bound: 65536 or -1 is refused by the body reader, while 0 fits and is
  // left to the engine's check.
  std::uint16_t port = 0;
  PasswordMember password;
};
CORVALITH_JSON_RECORD(ObsBody);

json::Value text_or_null(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

}  // namespace

}  // namespace corvalith::server

namespace corvalith::json {

// Has to stand before the form of ObsBody, which reads the password through it; a specialization
// declared after its first use is an error.
template <>
struct Codec<server::PasswordMember> {
  static Status read(Deserializer& de, server::PasswordMember& out) {
    // Null is tried first, since it means Remove and isn't a text; a number such as 5 then fails
    // in the string read.
    auto null = de.read_null();
    if (!null) return std::unexpected(null.error());
    if (*null) {
      out = {engine::ObsPasswordChange::Remove, {}};
      return {};
    }
    out.change = engine::ObsPasswordChange::Replace;
    return Codec<std::string>::read(de, out.text);
  }
  static void write(Serializer& s, const server::PasswordMember& v) {
    if (v.change == engine::ObsPasswordChange::Replace) {
      s.write_string(v.text);
    } else {
      s.write_null();
    }
  }
};

}  // namespace corvalith::json

namespace corvalith::server {

namespace {

CORVALITH_JSON_RECORD_FORM(ObsBody, "ObsBody", json::field("host", &ObsBody::host),
                           json::field("port", &ObsBody::port),
                           json::field("password", &ObsBody::password, json::kDefault))

// Every answer after a change checks the link anew, so the page sees at once
// whether OBS answers at the new place.
async::Task<Response> status_answer(const ServerState& state) {
  // state is a reference, so the calling route must hold its own copy until this has been awaited.
  auto checking = engine::obs_link_status(state.engine);
  auto view = co_await std::move(checking);
  if (!view) co_return engine_error_reply(std::move(view.error()));
  co_return json_reply(200, json::value_to_text(obs_status_to_json(*view)));
}

}  // namespace

json::Value obs_status_to_json(const engine::ObsLinkView& view) {
  json::Value out = json::Value::object();
  out["auto"] = view.automatic;
  out["detail"] = text_or_null(view.detail);
  out["has_password"] = view.has_password;
  out["host"] = view.host;
  out["port"] = view.port;
  // scene, status and version start as null, so the page finds the keys whether or not OBS
  // answered.
  out["scene"] = json::Value();
  out["state"] = view.state;
  out["status"] = json::Value();
  out["version"] = json::Value();
  // The probe's three texts come together, only from an OBS that answered.
  if (view.obs_version && view.websocket_version && view.scene) {
    json::Value status = json::Value::object();
    status["obs_version"] = *view.obs_version;
    status["scene"] = *view.scene;
    status["websocket_version"] = *view.websocket_version;
    out["status"] = std::move(status);
    out["version"] = *view.obs_version;
    out["scene"] = *view.scene;
  }
  return out;
}

async::Task<Response> obs_link_status_route(ServerState state, Request& /*request*/) {
  auto answering = status_answer(state);
  co_return co_await std::move(answering);
}

async::Task<Response> save_obs_link_route(ServerState state, Request& request) {
  auto reading = read_json_body<ObsBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Checked before anything is saved, so a refused change leaves the old link as it was.
  auto change = engine::check_obs_link_change(
      {std::move(body->host), body->port, body->password.change, std::move(body->password.text)});
  if (!change) co_return engine_error_reply(std::move(change.error()));
  auto saving = engine::save_obs_link(state.engine, std::move(*change));
  auto saved = co_await std::move(saving);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  auto answering = status_answer(state);
  co_return co_await std::move(answering);
}

// A missing settings file isn't an error here: it comes back as a 200 with found false and the
// reason.
async::Task<Response> obs_detection_route(ServerState state, Request& /*request*/) {
  auto detecting = engine::detect_obs_settings(state.engine, engine::obs_config_candidates(*state.engine));
  auto detection = co_await std::move(detecting);
  if (!detection) co_return engine_error_reply(std::move(detection.error()));
  co_return json_reply(200, json::to_text(*detection));
}

// Unlike detection, this needs the file: without it the engine's error is sent and the saved
// target stays.
async::Task<Response> follow_obs_settings_route(ServerState state, Request& /*request*/) {
  auto following = engine::follow_obs_own_settings(state.engine);
  auto followed = co_await std::move(following);
  if (!followed) co_return engine_error_reply(std::move(followed.error()));
  auto answering = status_answer(state);
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
