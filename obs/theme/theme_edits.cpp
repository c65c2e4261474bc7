/*
 * Turns each edit into one or more OBS requests and maps the answers to results the caller can act
 * on. Adding a source first looks for an item that shows it, then creates one and moves it to the
 * bottom. The removals and the showing edit pass their answers through one helper that takes "not
 * found" as success, while the lookup and the adding report it as an error.
 */
#include "obs/theme/theme_edits.hpp"

#include "base/json/value.hpp"
#include "obs/control/answer_fields.hpp"

namespace corvalith::obs {

namespace {

json::Value scene_data(const std::string& scene) {
  json::Value d = json::Value::object();
  d["sceneName"] = scene;
  return d;
}

// The items of a scene, in OBS's order: (source name, item id).
Field<std::optional<std::int64_t>> first_item_of(const json::Value& answer, const std::string& source) {
  auto list = array_field(answer, "sceneItems");
  if (!list) return std::unexpected(list.error());
  for (const auto& item : **list) {
    auto name = text_field(item, "sourceName");
    // An item whose name can't be read is passed over, but once the name matches, an unreadable id
    // ends the search with an error.
    if (!name || *name != source) continue;
    auto id = int_field(item, "sceneItemId");
    if (!id) return std::unexpected(id.error());
    return std::optional<std::int64_t>(*id);
  }
  // An empty optional inside a successful result: a source that isn't in the scene is an answer,
  // not a failure.
  return std::optional<std::int64_t>();
}

ObsResult<void> gone_is_done(ObsAnswer answer) {
  if (answer || answer.error().status == kStatusResourceNotFound) return {};
  return std::unexpected(classify_obs_error(std::move(answer.error())));
}

}  // namespace

// The strings are taken by value so that the coroutine owns them while it waits; `client` is a
// reference and must outlive the task.
async::Task<ObsResult<std::optional<std::int64_t>>> obs_find_scene_item(const ObsClient& client, std::string scene,
                                                                        std::string source) {
  auto answer = co_await client.request("GetSceneItemList", scene_data(scene));
  if (!answer) co_return std::unexpected(obs_scene_or_source_error(std::move(answer.error()), scene));
  auto found = first_item_of(*answer, source);
  if (!found) co_return std::unexpected(classify_obs_error(std::move(found.error())));
  co_return *found;
}

async::Task<ObsResult<bool>> obs_ensure_in_scene(const ObsClient& client, std::string scene, std::string source) {
  auto found = co_await obs_find_scene_item(client, scene, source);
  if (!found) co_return std::unexpected(std::move(found.error()));
  // An existing item is left as it is, even if hidden or higher up; obs_show_scene_item is the
  // edit that shows it.
  if (*found) co_return false;
  json::Value create = scene_data(scene);
  create["sourceName"] = source;
  create["sceneItemEnabled"] = true;
  auto made = co_await client.request("CreateSceneItem", std::move(create));
  if (!made) co_return std::unexpected(obs_scene_or_source_error(std::move(made.error()), source));
  auto id = int_field(*made, "sceneItemId");
  if (!id) co_return std::unexpected(classify_obs_error(std::move(id.error())));
  json::Value index = scene_data(scene);
  index["sceneItemId"] = *id;
  // Index 0 is the bottom in OBS. A new item starts on top, so without this step it would cover
  // the others.
  index["sceneItemIndex"] = 0;
  auto moved = co_await client.request("SetSceneItemIndex", std::move(index));
  if (!moved) co_return std::unexpected(classify_obs_error(std::move(moved.error())));
  co_return true;
}

async::Task<ObsResult<void>> obs_show_scene_item(const ObsClient& client, std::string scene, std::int64_t item_id) {
  json::Value d = scene_data(scene);
  d["sceneItemId"] = item_id;
  d["sceneItemEnabled"] = true;
  co_return gone_is_done(co_await client.request("SetSceneItemEnabled", std::move(d)));
}

async::Task<ObsResult<void>> obs_remove_source_from_scene(const ObsClient& client, std::string scene,
                                                          std::string source) {
  auto answer = co_await client.request("GetSceneItemList", scene_data(scene));
  // The list is requested here and not through obs_find_scene_item, because that reports a missing
  // scene as an error and here it means there is nothing left to remove.
  if (!answer) co_return gone_is_done(std::move(answer));
  auto found = first_item_of(*answer, source);
  if (!found) co_return std::unexpected(classify_obs_error(std::move(found.error())));
  if (!*found) co_return ObsResult<void>{};
  json::Value d = scene_data(scene);
  d["sceneItemId"] = **found;
  co_return gone_is_done(co_await client.request("RemoveSceneItem", std::move(d)));
}

// Takes the input out of OBS altogether, along with its items in every scene, unlike
// obs_remove_source_from_scene.
async::Task<ObsResult<void>> obs_remove_input(const ObsClient& client, std::string input) {
  json::Value d = json::Value::object();
  d["inputName"] = std::move(input);
  co_return gone_is_done(co_await client.request("RemoveInput", std::move(d)));
}

async::Task<ObsResult<void>> obs_remove_scene(const ObsClient& client, std::string scene) {
  co_return gone_is_done(co_await client.request("RemoveScene", scene_data(scene)));
}

}  // namespace corvalith::obs
