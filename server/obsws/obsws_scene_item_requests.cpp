/*
 * Answers the obs-websocket requests about scene items by turning them into Studio commands and
 * the Studio's answers back into obs-websocket fields. The entry point resolves the scene first,
 * then goes to the list answer, a handler from a table, one of two inline reads, or the shared
 * flag handler, which takes what is left. Each step is awaited and its error returned at once, so
 * later commands run only after earlier ones succeeded. The Studio lists items from the top of the
 * stack while obs-websocket counts from the bottom, so indexes are flipped in both directions. No
 * state is kept between requests.
 */
#include "server/obsws/obsws_scene_item_requests.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/obsws/obsws_names.hpp"
#include "engine/studio_host/studio_field_help.hpp"
#include "server/obsws/obsws_item_transform.hpp"
#include "server/obsws/obsws_list_records.hpp"
#include "server/obsws/obsws_studio.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;
using studio::ItemAction;

// The names the entry point can serve. A type added here also needs a table entry or a branch of
// its own: whatever matches none of them ends in `item_flag`, where the starting action is Remove.
constexpr std::array<std::string_view, 13> kTypes{
    "GetSceneItemList",    "GetSceneItemId",        "CreateSceneItem",     "RemoveSceneItem",
    "DuplicateSceneItem",  "GetSceneItemTransform", "SetSceneItemTransform", "GetSceneItemEnabled",
    "SetSceneItemEnabled", "GetSceneItemLocked",    "SetSceneItemLocked",  "GetSceneItemIndex",
    "SetSceneItemIndex",
};

// True for a key that is present with a null value, unlike the null checks on `data_member` used
// elsewhere here.
bool has_member(const json::Value& v, std::string_view key) { return v.is_object() && v.contains(key); }

// Keeps the id in the JSON form the Studio gave it instead of passing it through an integer.
json::Value id_or_null(const json::Value& item) {
  const auto& id = data_member(item, "id");
  return id.is_null() ? json::Value(nullptr) : id;
}

// The id of the item an add answered; 0 when it named none.
std::int64_t added_id(const json::Value& answer) { return signed_id(data_member(data_member(answer, "item"), "id")).value_or(0); }

engine::ObswsRequestError missing(std::string_view name) {
  return engine::obsws_request_error(engine::kObswsMissingRequestField,
                                     "Your request is missing the `" + std::string(name) + "` field.");
}

// The position of the top-level item with the id in the Studio's list order.
std::optional<std::size_t> top_level_position(const json::Value& items, std::int64_t id) {
  // Looks at the top level only, so an item inside a group is not found. An entry without a
  // readable id never equals `id` and is passed over.
  for (std::size_t p = 0; p < items.size(); ++p) {
    if (signed_id(data_member(items[p], "id")) == id) return p;
  }
  return std::nullopt;
}

// The engine is taken by reference, so the caller's frame has to keep it alive until the task is
// finished. The handlers below do so by holding their own EngineRef and awaiting before they
// return.
async::Task<Result> run(const engine::EngineRef& engine, studio::StudioCommand command) {
  auto running = run_studio_command(engine, std::move(command));
  co_return co_await std::move(running);
}

async::Task<Result> edit(const engine::EngineRef& engine, std::string scene, std::int64_t id, ItemAction action) {
  auto running = run(engine, studio::command::EditSceneItem{std::move(scene), id, action});
  co_return co_await std::move(running);
}

// Fetches the item's box from the Studio and decodes it. A failed command keeps its own error;
// `which` only matters for the conversion of the decoded answer.
async::Task<engine::ObswsResult<studio::ItemBox>> read_transform(const engine::EngineRef& engine, std::string scene,
                                                                 std::int64_t id, engine::ObswsTransformRead which) {
  auto reading = run(engine, studio::command::GetItemTransform{std::move(scene), id});
  auto answer = co_await std::move(reading);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return engine::obsws_transform_unreadable(studio::item_box_from_json(*answer), which);
}

// Resolves the source, gathers the scene's items with that name and picks one by `searchOffset`.
// `data` is a reference into the entry point's frame, which awaits this task and so outlives it.
async::Task<Result> get_item_id(engine::EngineRef engine, std::string scene, const json::Value& data) {
  auto resolving = resolve_source(engine, data);
  auto source = co_await std::move(resolving);
  if (!source) co_return std::unexpected(std::move(source.error()));
  std::int64_t offset = 0;
  // Absent and null both leave the offset at 0, the first match. A value that is no integer is a
  // type error, while one below -1 is a range error.
  if (const auto& given = data_member(data, "searchOffset"); !given.is_null()) {
    auto read = engine::obsws_field_type(signed_id(given), engine::ObswsField::SearchOffset);
    if (!read) co_return std::unexpected(std::move(read.error()));
    offset = *read;
    if (offset < -1) {
      co_return std::unexpected(
          engine::obsws_request_error(engine::kObswsRequestFieldOutOfRange, "`searchOffset` must be -1 or more."));
    }
  }
  auto listing = obsws_scene_items(engine, std::move(scene));
  auto items = co_await std::move(listing);
  if (!items) co_return std::unexpected(std::move(items.error()));
  // These point into `*items`, which must be neither changed nor moved until the picked id has
  // been read.
  std::vector<const json::Value*> candidates;
  const auto consider = [&](const json::Value& item) {
    const auto& name = data_member(item, "name");
    if (name.is_string() && name.get_ref<const std::string&>() == *source) candidates.push_back(&item);
  };
  // A group comes before its own children, which keeps the candidates in stacking order. Only one
  // level of children is searched.
  for (const auto& item : *items) {
    consider(item);
    if (const auto& children = data_member(item, "children"); children.is_array()) {
      for (const auto& child : children) consider(child);
    }
  }
  // Counted from the bottom of the stack, as OBS counts them.
  std::reverse(candidates.begin(), candidates.end());
  // With matches listed as A, B, C from the top, the reversed order is C, B, A: offset 0 picks C,
  // offset 1 picks B and -1 picks A, the topmost. Offset 3 picks nothing and ends as not found, as
  // does an empty list.
  const json::Value* pick = nullptr;
  if (offset == -1 && !candidates.empty()) pick = candidates.back();
  // The sign is tested before the cast, since -1 as an unsigned number would be huge.
  if (offset >= 0 && static_cast<std::uint64_t>(offset) < candidates.size()) pick = candidates[static_cast<std::size_t>(offset)];
  if (!pick) co_return std::unexpected(engine::obsws_not_found(engine::ObswsMissing::SceneItemsByName));
  co_return json::Value{{"sceneItemId", id_or_null(*pick)}};
}

// Adds an existing source to the scene, then hides the new item if asked. The add command carries
// no visibility, so hiding needs the new id and a second command.
async::Task<Result> create_item(engine::EngineRef engine, std::string scene, const json::Value& data) {
  auto resolving = resolve_source(engine, data);
  auto source = co_await std::move(resolving);
  if (!source) co_return std::unexpected(std::move(source.error()));
  const auto& enabled = data_member(data, "sceneItemEnabled");
  // Only an explicit false hides the item. An absent, null or non-boolean `sceneItemEnabled` is
  // ignored, not refused.
  const bool hidden = enabled.is_boolean() && !enabled.get<bool>();
  auto adding = run(engine, studio::command::AddExistingSource{scene, *source});
  auto added = co_await std::move(adding);
  if (!added) co_return std::unexpected(std::move(added.error()));
  const auto id = added_id(*added);
  // Without an id there is nothing to address, so the hide is skipped and the answer carries 0.
  if (id != 0 && hidden) {
    auto hiding = edit(engine, std::move(scene), id, ItemAction::Hide);
    auto done = co_await std::move(hiding);
    if (!done) co_return std::unexpected(std::move(done.error()));
  }
  co_return json::Value{{"sceneItemId", id}};
}

// Copies an item within its scene with one Studio command, or into another scene by adding the
// same source there and then setting its box and visibility. The original is looked up first, so
// an unknown id is reported before a bad destination.
async::Task<Result> duplicate_item(engine::EngineRef engine, std::string scene, const json::Value& data) {
  auto id = require_scene_item_id(data);
  if (!id) co_return std::unexpected(std::move(id.error()));
  auto finding = scene_item_by_id(engine, scene, *id);
  auto item = co_await std::move(finding);
  if (!item) co_return std::unexpected(std::move(item.error()));
  std::string destination = scene;
  if (has_member(data, "destinationSceneName") || has_member(data, "destinationSceneUuid")) {
    // The destination is put under the usual scene keys so that `resolve_scene` can treat it like
    // the scene of any other request.
    const json::Value where{{"sceneName", data_member(data, "destinationSceneName")},
                            {"sceneUuid", data_member(data, "destinationSceneUuid")}};
    auto resolving = resolve_scene(engine, where);
    auto resolved = co_await std::move(resolving);
    if (!resolved) co_return std::unexpected(std::move(resolved.error()));
    destination = std::move(*resolved);
  }
  // Compared after resolving, so a destination that names the source scene, by name or by uuid,
  // also takes the one-command path.
  if (destination == scene) {
    auto duplicating = edit(engine, scene, *id, ItemAction::Duplicate);
    auto done = co_await std::move(duplicating);
    if (!done) co_return std::unexpected(std::move(done.error()));
    // The Studio's duplicate answers no id of the copy: the duplicated one's stands in.
    co_return json::Value{{"sceneItemId", signed_id(data_member(*done, "id")).value_or(*id)}};
  }
  // Read before anything is added: if the box can't be read, the destination scene is left
  // untouched.
  auto reading = read_transform(engine, scene, *id, engine::ObswsTransformRead::TheItems);
  auto box = co_await std::move(reading);
  if (!box) co_return std::unexpected(std::move(box.error()));
  const auto& name = data_member(*item, "name");
  auto adding = run(engine, studio::command::AddExistingSource{destination, name.is_string() ? name.get<std::string>() : ""});
  auto added = co_await std::move(adding);
  if (!added) co_return std::unexpected(std::move(added.error()));
  const auto copy = added_id(*added);
  // The box and the hidden state can only be applied to a known id; with 0 the added item keeps
  // what the Studio gave it.
  if (copy != 0) {
    auto placing = run(engine, studio::command::SetItemTransform{destination, copy, *box});
    auto placed = co_await std::move(placing);
    if (!placed) co_return std::unexpected(std::move(placed.error()));
    const auto& visible = data_member(*item, "visible");
    // Hides the copy only when the original is explicitly invisible, the same reading of `visible`
    // as in `item_flag`.
    if (visible.is_boolean() && !visible.get<bool>()) {
      auto hiding = edit(engine, destination, copy, ItemAction::Hide);
      auto hidden = co_await std::move(hiding);
      if (!hidden) co_return std::unexpected(std::move(hidden.error()));
    }
  }
  co_return json::Value{{"sceneItemId", copy}};
}

// A read, change and write of the whole box: the request may name just some fields, and the
// Studio's command takes a complete box. The rest therefore keep the values read from the current
// item.
async::Task<Result> set_transform(engine::EngineRef engine, std::string scene, const json::Value& data) {
  auto id = require_scene_item_id(data);
  if (!id) co_return std::unexpected(std::move(id.error()));
  const auto& given = data_member(data, "sceneItemTransform");
  if (given.is_null()) co_return std::unexpected(missing("sceneItemTransform"));
  if (!given.is_object()) {
    co_return std::unexpected(engine::obsws_request_error(engine::kObswsInvalidRequestFieldType,
                                                          "`sceneItemTransform` must be an object."));
  }
  auto reading = read_transform(engine, scene, *id, engine::ObswsTransformRead::CurrentItem);
  auto box = co_await std::move(reading);
  if (!box) co_return std::unexpected(std::move(box.error()));
  if (auto applied = apply_obs_transform(*box, given); !applied) co_return std::unexpected(std::move(applied.error()));
  // The check runs on the merged box, not on the request's fields alone, and before the write, so
  // a refused transform changes nothing.
  if (auto checked = engine::check_item_transform(*box); !checked) {
    co_return std::unexpected(
        engine::obsws_request_error(engine::kObswsRequestProcessingFailed, engine::to_text(checked.error())));
  }
  auto writing = run(engine, studio::command::SetItemTransform{std::move(scene), *id, std::move(*box)});
  auto written = co_await std::move(writing);
  if (!written) co_return std::unexpected(std::move(written.error()));
  // Null means success without data, and the runner then leaves `responseData` out.
  co_return nullptr;
}

// Moves a top-level item to an index counted from the bottom. Field errors are reported before the
// listing is fetched, and the range error before an unknown id.
async::Task<Result> set_index(engine::EngineRef engine, std::string scene, const json::Value& data) {
  auto id = require_scene_item_id(data);
  if (!id) co_return std::unexpected(std::move(id.error()));
  const auto& given = data_member(data, "sceneItemIndex");
  if (given.is_null()) co_return std::unexpected(missing("sceneItemIndex"));
  const auto index = signed_id(given);
  // A negative index is answered as a type error, just like text or a fraction; only an index past
  // the end counts as out of range.
  if (!index || *index < 0) co_return std::unexpected(engine::obsws_field_type_error(engine::ObswsField::SceneItemIndex));
  auto listing = obsws_scene_items(engine, scene);
  auto items = co_await std::move(listing);
  if (!items) co_return std::unexpected(std::move(items.error()));
  const auto n = items->size();
  // Also refuses every index when the scene is empty, which keeps `n - 1` below from wrapping
  // around.
  if (static_cast<std::uint64_t>(*index) >= n) {
    co_return std::unexpected(
        engine::obsws_request_error(engine::kObswsRequestFieldOutOfRange, "`sceneItemIndex` exceeds scene item count."));
  }
  if (!top_level_position(*items, *id)) co_return std::unexpected(engine::obsws_not_found(engine::ObswsMissing::SceneItemById));
  // Flips the bottom-based index into the Studio's position from the top: with 4 items, index 0
  // becomes position 3 and index 3 becomes position 0.
  auto moving = run(engine, studio::command::MoveItem{std::move(scene), *id, n - 1 - static_cast<std::uint64_t>(*index)});
  auto moved = co_await std::move(moving);
  if (!moved) co_return std::unexpected(std::move(moved.error()));
  co_return nullptr;
}

// The requests that find one item by id, then read or change one flag of it.
async::Task<Result> item_flag(engine::EngineRef engine, std::string type, std::string scene, const json::Value& data) {
  auto id = require_scene_item_id(data);
  if (!id) co_return std::unexpected(std::move(id.error()));
  // Filled only for the two setters, and before the item is looked up, so a missing or wrong flag
  // is reported ahead of an unknown id.
  std::optional<bool> wanted;
  if (type == "SetSceneItemEnabled" || type == "SetSceneItemLocked") {
    auto read = require_bool(data, type == "SetSceneItemEnabled" ? "sceneItemEnabled" : "sceneItemLocked");
    if (!read) co_return std::unexpected(std::move(read.error()));
    wanted = *read;
  }
  auto finding = scene_item_by_id(engine, scene, *id);
  auto item = co_await std::move(finding);
  if (!item) co_return std::unexpected(std::move(item.error()));
  const auto& visible = data_member(*item, "visible");
  const auto& locked = data_member(*item, "locked");
  // The defaults differ: without a boolean `visible` the item counts as enabled, without a boolean
  // `locked` it counts as unlocked.
  if (type == "GetSceneItemEnabled") co_return json::Value{{"sceneItemEnabled", !(visible.is_boolean() && !visible.get<bool>())}};
  if (type == "GetSceneItemLocked") co_return json::Value{{"sceneItemLocked", locked.is_boolean() && locked.get<bool>()}};
  // Both getters have returned and both setters replace this value below, so Remove stands for
  // `RemoveSceneItem` alone.
  ItemAction action = ItemAction::Remove;
  if (type == "SetSceneItemEnabled") action = *wanted ? ItemAction::Show : ItemAction::Hide;
  if (type == "SetSceneItemLocked") action = *wanted ? ItemAction::Lock : ItemAction::Unlock;
  auto editing = edit(engine, std::move(scene), *id, action);
  auto done = co_await std::move(editing);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return nullptr;
}

}  // namespace

bool is_scene_item_request(std::string_view type) { return std::ranges::find(kTypes, type) != kTypes.end(); }

// Builds one record per item from its position and the item count. Items that yield no record are
// dropped, but the others keep the positions of the full list. A value that is not an array gives
// an empty list.
json::Value scene_item_entries(const json::Value& items) {
  json::Value out = json::Value::array();
  if (!items.is_array()) return out;
  const auto n = items.size();
  for (std::size_t p = 0; p < n; ++p) {
    if (auto entry = scene_item_entry(items[p], p, n)) out.push_back(std::move(*entry));
  }
  return out;
}

namespace {

// The requests that take the scene and the request's data alone.
using ItemHandler = async::Task<Result> (*)(engine::EngineRef, std::string, const json::Value&);
// Types listed here must not rely on the branches after the table loop, since a match returns from
// inside it.
constexpr std::pair<std::string_view, ItemHandler> kItemHandlers[] = {
    {"GetSceneItemId", get_item_id},          {"CreateSceneItem", create_item},
    {"DuplicateSceneItem", duplicate_item},   {"SetSceneItemTransform", set_transform},
    {"SetSceneItemIndex", set_index},
};

}  // namespace

// Owns `type` and `data` for the whole request; the handlers borrow `data` by reference, so each
// one has to be awaited here before returning.
async::Task<Result> handle_scene_item_request(engine::EngineRef engine, std::string type, json::Value data) {
  const bool listing_only = type == "GetSceneItemList";
  auto resolving = resolve_scene_listing(engine, data, listing_only);
  auto resolved = co_await std::move(resolving);
  if (!resolved) co_return std::unexpected(std::move(resolved.error()));
  if (listing_only) {
    // If resolving the scene already brought its items along, they are used as they are and no
    // second listing is requested.
    if (resolved->items) co_return json::Value{{"sceneItems", scene_item_entries(*resolved->items)}};
    auto listing = obsws_scene_items(engine, std::move(resolved->name));
    auto items = co_await std::move(listing);
    if (!items) co_return std::unexpected(std::move(items.error()));
    co_return json::Value{{"sceneItems", scene_item_entries(*items)}};
  }
  std::string scene = std::move(resolved->name);
  for (const auto& [name, handler] : kItemHandlers) {
    if (type != name) continue;
    // `scene` is moved only in the matching round, which returns on the next line, so the branches
    // after the loop still find it intact.
    auto running = handler(engine, std::move(scene), data);
    co_return co_await std::move(running);
  }
  if (type == "GetSceneItemTransform") {
    auto id = require_scene_item_id(data);
    if (!id) co_return std::unexpected(std::move(id.error()));
    auto reading = read_transform(engine, std::move(scene), *id, engine::ObswsTransformRead::Item);
    auto box = co_await std::move(reading);
    if (!box) co_return std::unexpected(std::move(box.error()));
    co_return json::Value{{"sceneItemTransform", obs_transform_from_item(*box)}};
  }
  if (type == "GetSceneItemIndex") {
    auto id = require_scene_item_id(data);
    if (!id) co_return std::unexpected(std::move(id.error()));
    auto listing = obsws_scene_items(engine, std::move(scene));
    auto items = co_await std::move(listing);
    if (!items) co_return std::unexpected(std::move(items.error()));
    const auto at = top_level_position(*items, *id);
    if (!at) co_return std::unexpected(engine::obsws_not_found(engine::ObswsMissing::SceneItemById));
    // The reverse of the flip in `set_index`: with 4 items, position 3 from the top is index 0. A
    // found position implies at least one item, so the subtraction can't wrap.
    co_return json::Value{{"sceneItemIndex", static_cast<std::uint64_t>(items->size() - 1 - *at)}};
  }
  // What remains are the removal and the reads and writes of the enabled and locked flags.
  auto running = item_flag(engine, std::move(type), std::move(scene), data);
  co_return co_await std::move(running);
}

}  // namespace corvalith::server
