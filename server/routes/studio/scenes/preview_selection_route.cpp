/*
 * Turns a JSON body into one SelectItems command and answers without content once the Studio
 * accepts it. Only a body that can't be read is refused here; whether its fields fit together is
 * left to the Studio.
 */
#include "server/routes/studio/scenes/preview_selection_route.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

// Passed on as it came: the Studio's field check weighs it.
struct SelectBody {
  // Scene and id are optional so that one left out differs from "" or 0; the Studio's rule of both
  // or neither needs that difference.
  std::optional<std::string> scene;
  std::optional<std::int64_t> id;
  bool frames = false;
  std::vector<std::int64_t> also;
  bool guides = false;
};
CORVALITH_JSON_RECORD(SelectBody);
CORVALITH_JSON_RECORD_FORM(SelectBody, "SelectBody", json::field("scene", &SelectBody::scene, json::kDefault),
                           json::field("id", &SelectBody::id, json::kDefault),
                           json::field("frames", &SelectBody::frames, json::kDefault),
                           json::field("also", &SelectBody::also, json::kDefault),
                           json::field("guides", &SelectBody::guides, json::kDefault))

}  // namespace

async::Task<Response> preview_selection_route(ServerState state, Request& request) {
  auto read = read_json_body<SelectBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The values go by position, in another order than in SelectBody: also comes before frames.
  // frames and guides are both bool, so swapping them would still compile.
  studio::StudioCommand command = studio::command::SelectItems{std::move(body->scene), body->id,
                                                               std::move(body->also), body->frames, body->guides};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
