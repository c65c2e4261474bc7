/*
 * Checks a request for an encoder's options and passes it to the Studio host, whose answer goes
 * back as it came. The checks run from the cheapest outwards: the body's shape, the id, the number
 * of settings, and only then whether a Studio is there. A bad request therefore gets its 400 even
 * on a computer without a Studio.
 */
#include "server/routes/studio/outputs/encoder_options_route.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/studio_host/studio_field_help.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

// Left out counts as no options chosen yet; anything but an object is the reader's to refuse.
struct EncoderSettingsBody {
  std::optional<std::map<std::string, json::Value>> settings;
};
CORVALITH_JSON_RECORD(EncoderSettingsBody);
CORVALITH_JSON_RECORD_FORM(EncoderSettingsBody, "EncoderSettingsBody",
                           json::field("settings", &EncoderSettingsBody::settings, json::kDefault))

}  // namespace

async::Task<Response> encoder_options_route(ServerState state, Request& request) {
  std::string id = path_text(request, "id");
  // The body is read before the id is checked, so a body of the wrong shape is answered first when
  // both are wrong.
  auto read = read_json_body<EncoderSettingsBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // An encoder id keeps to the characters of a kind id, within the same length.
  if (!engine::check_kind_id(id)) co_return invalid_reply(std::string(kEncoderIdRule));
  // Starts as an empty object, so a body without settings asks the Studio with {} and not with
  // null.
  json::Value settings = json::Value::object();
  if (body->settings) {
    // The limit is inclusive: 64 settings pass and 65 are refused. Names and values aren't checked
    // here.
    if (body->settings->size() > kMostEncoderSettings) co_return invalid_reply(std::string(kEncoderSettingsRule));
    for (auto& [name, value] : *body->settings) settings[name] = std::move(value);
  }
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return engine_error_reply(std::move(host.error()));
  auto asking = (*host)->encoder_options(std::move(id), std::move(settings));
  auto options = engine::from_host(co_await std::move(asking));
  if (!options) co_return engine_error_reply(std::move(options.error()));
  co_return json_reply(200, json::value_to_text(*options));
}

void add_encoder_options_route(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // The state is captured by copy, because the parameter is a reference and the handler is kept
  // after this function returns.
  handlers.push_back({"POST", "/studio/engine/encoders/{id}/options",
                      [state](Request& r) { return encoder_options_route(state, r); }});
}

}  // namespace corvalith::server
