// Adding items to a scene and placing them: a rectangle, several rectangles in
// one step, a crop, and the whole transform.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "server/routes/studio/scenes/studio_edit_routes.hpp"

namespace corvalith::server {

namespace {

namespace c = studio::command;

// The members the route tells its five requests apart by; a new source's kind,
// name and settings are read from the rest, as they count only when both texts are there.
struct AddItemBody {
  // Takes precedence over kind and name: a body with all three adds the existing source, and kind
  // and name are ignored.
  std::optional<std::string> existing;
  // Read only together with existing, where it turns AddExistingSource into AddSourceCopy.
  bool copy = false;
  std::optional<std::string> group;
  // Counts only next to group. A body with items alone falls through to the refusal about kind and
  // name, and a null here is the same as no items.
  std::optional<std::vector<std::int64_t>> items;
  bool fit = false;
  // Holds the members that have no field of their own. Their types aren't checked while reading,
  // so a name of 7 gets the route's own sentence and not the reader's.
  std::map<std::string, json::Value> others;
};
CORVALITH_JSON_RECORD(AddItemBody);
CORVALITH_JSON_RECORD_FORM(AddItemBody, "AddItemBody", json::rest(&AddItemBody::others),
                           json::field("existing", &AddItemBody::existing, json::kDefault),
                           json::field("copy", &AddItemBody::copy, json::kDefault),
                           json::field("group", &AddItemBody::group, json::kDefault),
                           json::field("items", &AddItemBody::items, json::kDefault),
                           json::field("fit", &AddItemBody::fit, json::kDefault))

struct BoxBody {
  // The reader demands all four numbers although they have initial values here; only save has a
  // default in the JSON form.
  float x = 0, y = 0, w = 0, h = 0;
  bool save = false;
};
CORVALITH_JSON_RECORD(BoxBody);
CORVALITH_JSON_RECORD_FORM(BoxBody, "BoxBody", json::field("x", &BoxBody::x), json::field("y", &BoxBody::y),
                           json::field("w", &BoxBody::w), json::field("h", &BoxBody::h),
                           json::field("save", &BoxBody::save, json::kDefault))

struct ItemBoxIn {
  // Names the item inside the body, as the path for several boxes carries only the scene.
  std::int64_t id = 0;
  float x = 0, y = 0, w = 0, h = 0;
};
CORVALITH_JSON_RECORD(ItemBoxIn);
CORVALITH_JSON_RECORD_FORM(ItemBoxIn, "ItemBoxIn", json::field("id", &ItemBoxIn::id), json::field("x", &ItemBoxIn::x),
                           json::field("y", &ItemBoxIn::y), json::field("w", &ItemBoxIn::w),
                           json::field("h", &ItemBoxIn::h))

enum class BoxesReason : std::uint8_t { Move, Align, Distribute };
// The JSON words are matched to the enumerators by position, and item_boxes_route sends the number
// on: "align" becomes Align and then 1. Reordering either list changes what the Studio is asked to
// do.
CORVALITH_JSON_ENUM(BoxesReason);
CORVALITH_JSON_ENUM_FORM(BoxesReason, "move", "align", "distribute");

struct BoxesBody {
  std::vector<ItemBoxIn> items;
  bool save = false;
  BoxesReason reason = BoxesReason::Move;
};
CORVALITH_JSON_RECORD(BoxesBody);
CORVALITH_JSON_RECORD_FORM(BoxesBody, "BoxesBody", json::field("items", &BoxesBody::items),
                           json::field("save", &BoxesBody::save, json::kDefault),
                           json::field("reason", &BoxesBody::reason, json::kDefault))

struct CropBody {
  // Whole pixels only: 2.5 is refused while reading. A missing side is refused too and doesn't
  // count as 0.
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool save = false;
};
CORVALITH_JSON_RECORD(CropBody);
CORVALITH_JSON_RECORD_FORM(CropBody, "CropBody", json::field("left", &CropBody::left),
                           json::field("top", &CropBody::top), json::field("right", &CropBody::right),
                           json::field("bottom", &CropBody::bottom), json::field("save", &CropBody::save, json::kDefault))

const std::string* text_member(const std::map<std::string, json::Value>& others, const std::string& name) {
  auto it = others.find(name);
  // A member of the wrong type is treated like a missing one, so the caller has a single case to
  // handle.
  if (it == others.end() || !it->second.is_string()) return nullptr;
  // Points into the map, so it is good only as long as that entry stays in place and unchanged.
  return &it->second.get_ref<const std::string&>();
}

// The first rule that applies picks the command: a group, an existing source, a new one.
std::optional<studio::StudioCommand> add_item_command(std::string scene, AddItemBody body) {
  // Group is tested first, so {"group":"G","existing":"Cam"} makes a group and the source is left
  // out of account.
  if (body.group) {
    if (body.items) return c::GroupItems{std::move(scene), std::move(*body.group), std::move(*body.items)};
    return c::AddGroup{std::move(scene), std::move(*body.group)};
  }
  if (body.existing) {
    if (body.copy) return c::AddSourceCopy{std::move(scene), std::move(*body.existing)};
    return c::AddExistingSource{std::move(scene), std::move(*body.existing)};
  }
  const auto* kind = text_member(body.others, "kind");
  const auto* name = text_member(body.others, "name");
  // The route turns nullopt into a 400 that names both ways to fill the body.
  if (!kind || !name) return std::nullopt;
  json::Value settings;
  // Moving this entry's value out leaves the entries that kind and name point to untouched, so
  // both can still be read below.
  if (auto it = body.others.find("settings"); it != body.others.end()) settings = std::move(it->second);
  // A null becomes {}. Any other value, such as [], is passed on as it is, and nothing here tests
  // for an object.
  if (settings.is_null()) settings = json::Value::object();
  // kind and name are copied, since body and its map are gone once this function returns.
  return c::AddNewSource{std::move(scene), *kind, *name, std::move(settings), body.fit};
}

}  // namespace

async::Task<Response> add_scene_item_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto read = read_json_body<AddItemBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto chosen = add_item_command(std::move(scene), std::move(*body));
  // The scene and the body were moved from above, so from here on only the chosen command may be
  // used.
  if (!chosen) co_return invalid_reply("kind and name for a new source, or existing for one already made.");
  studio::StudioCommand command = std::move(*chosen);
  // 201 is the status for success, as an item is created; the other routes in this file leave the
  // status at its default.
  auto answering = answer_studio_json(state, std::move(command), 201);
  co_return co_await std::move(answering);
}

async::Task<Response> item_box_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  // The id is read before the body, so a path like /items/seven/box is refused whatever the body
  // holds. The error is already a finished Response and is returned as it stands.
  auto id = item_id_param(request, "id");
  if (!id) co_return std::move(id.error());
  auto read = read_json_body<BoxBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // No range is checked in this route: the numbers go into the command exactly as they were read.
  studio::StudioCommand command = c::SetItemBox{std::move(scene), *id, body->x, body->y, body->w, body->h, body->save};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_boxes_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto read = read_json_body<BoxesBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  std::vector<studio::ItemBoxValue> boxes;
  boxes.reserve(body->items.size());
  // Order and duplicates are kept, so an item listed twice goes into the command twice.
  for (const auto& b : body->items) boxes.push_back({b.id, b.x, b.y, b.w, b.h});
  // All boxes travel in one command, so the Studio gets them as a single request. The reason goes
  // along as its plain number: 0 move, 1 align, 2 distribute.
  studio::StudioCommand command = c::SetItemBoxes{std::move(scene), std::move(boxes),
                                                                     static_cast<std::uint8_t>(body->reason), body->save};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_crop_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto id = item_id_param(request, "id");
  if (!id) co_return std::move(id.error());
  auto read = read_json_body<CropBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The values are matched by position, so left, top, right, bottom must keep this order; a swap
  // would still compile, as all four are of the same type.
  studio::StudioCommand command = c::SetItemCrop{std::move(scene), *id, body->left, body->top,
                                                                    body->right, body->bottom, body->save};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_transform_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto id = item_id_param(request, "id");
  if (!id) co_return std::move(id.error());
  // The body is read straight into the Studio's own type, so a change to that type's JSON form
  // changes what this route accepts.
  auto read = read_json_body<studio::ItemBox>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command = c::SetItemTransform{std::move(scene), *id, std::move(*body)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
