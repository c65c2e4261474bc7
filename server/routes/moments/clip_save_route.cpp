/*
 * Saves a clip on request: reads the JSON body, checks the label's length, hands the label to
 * show::save_clip and turns the resulting clip into a 201 answer. Each step that fails ends the
 * coroutine with an error reply, so a refused label never reaches save_clip.
 */
#include "server/routes/moments/clip_save_route.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/utf8.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "show/markers/save_clip.hpp"

namespace corvalith::server {

namespace {

// An absent label stays empty here and is passed on like that, which leaves the default wording to
// save_clip.
struct ClipBody {
  std::optional<std::string> label;
};
CORVALITH_JSON_RECORD(ClipBody);
CORVALITH_JSON_RECORD_FORM(ClipBody, "ClipBody", json::field("label", &ClipBody::label, json::kDefault));

// The refusal text in the route repeats this number, so change both together.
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
  auto saving = show::save_clip(*state.engine, std::move(body->label));
  auto clip = co_await std::move(saving);
  if (!clip) co_return engine_error_reply(std::move(clip.error()));
  json::Value out = json::Value::object();
  out["saved"] = true;
  // The key is present either way: null tells the client that the clip was saved but its file
  // isn't known.
  out["path"] = clip->path ? json::Value(*clip->path) : json::Value();
  out["marker"] = json::to_value(clip->marker);
  co_return json_reply(201, json::value_to_text(out));
}

}  // namespace corvalith::server
