/*
 * Gives the request handlers their shared steps: checking the fields of a request, finding the
 * scene, input, source or scene item it means, running a command on the Studio and turning
 * failures into request errors. A handler usually resolves a name first and then runs a command
 * with it; the uuids are computed from names, so finding one means comparing it with the names the
 * Studio lists. Nothing is cached between calls. The coroutines take the engine and the request
 * data by reference, so both must outlive the awaited task.
 */
#include "server/obsws/obsws_studio.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "engine/obsws/obsws_names.hpp"
#include "engine/studio_host/reads/studio_stats_view.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/obsws/obsws_list_records.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "studio/host/host_errors.hpp"

namespace corvalith::server {

namespace {

// A null member counts as absent, so the require_ functions report it as a missing field and not
// as one of the wrong type. The pointer leads into data and is valid only while data is.
const json::Value* member(const json::Value& data, std::string_view name) {
  if (!data.is_object()) return nullptr;
  auto it = data.find(name);
  if (it == data.end() || it->is_null()) return nullptr;
  return &*it;
}

engine::ObswsRequestError missing(std::string_view name) {
  return engine::obsws_request_error(engine::kObswsMissingRequestField,
                                     "Your request is missing the `" + std::string(name) + "` field.");
}

// The second text follows the quoted name directly, so it has to bring its own leading space.
engine::ObswsRequestError wrong_type(std::string_view name, std::string_view must) {
  return engine::obsws_request_error(engine::kObswsInvalidRequestFieldType,
                                     "`" + std::string(name) + "`" + std::string(must));
}

}  // namespace

std::shared_ptr<studio::StudioHost> obsws_studio_host(const engine::Engine& engine) {
  return engine::studio_host_if_present(engine);
}

engine::ObswsRequestError no_studio_host() {
  return engine::obsws_request_error(kObswsNotReady, engine::kStudioUnavailable);
}

engine::ObswsRequestError studio_failure(std::string text) {
  return engine::obsws_request_error(engine::kObswsRequestProcessingFailed,
                                     studio::classify_host_error(std::move(text)).message);
}

// A missing Studio gets the same "not ready" answer whether the engine reports it or no host was
// found; all other engine errors become a processing failure with their text.
engine::ObswsRequestError obsws_status_from_error(const engine::EngineError& error) {
  if (const auto* action = error.as<engine::EngineError::Action>();
      action && action->error.code == "studio_unavailable") {
    return no_studio_host();
  }
  return engine::obsws_request_error(engine::kObswsRequestProcessingFailed, engine::to_text(error));
}

async::Task<engine::ObswsResult<json::Value>> run_studio_command(const engine::EngineRef& engine,
                                                                 studio::StudioCommand command) {
  // The lambda is mutable because it moves the command out when it runs, so it can be run only
  // once.
  auto op = [command = std::move(command)](studio::StudioHost& host) mutable {
    return host.run_command(std::move(command));
  };
  auto running = with_studio_host(engine, std::move(op));
  co_return co_await std::move(running);
}

// The engine's statistics view, so obs-websocket sees the stream's failure
// and the health the page sees, and its readings feed the sidechain notices.
async::Task<engine::ObswsResult<json::Value>> obsws_studio_stats(const engine::EngineRef& engine) {
  auto reading = engine::studio_stats(*engine);
  auto stats = co_await std::move(reading);
  if (!stats) co_return std::unexpected(obsws_status_from_error(stats.error()));
  co_return std::move(*stats);
}

async::Task<engine::ObswsResult<json::Value>> studio_state(const engine::EngineRef& engine) {
  auto reading = run_studio_command(engine, studio::command::ScenesState{});
  co_return co_await std::move(reading);
}

const json::Value& data_member(const json::Value& data, std::string_view name) {
  // One static null stands in for absent members, so the returned reference is valid either way.
  // Otherwise it points into data, which must not be a temporary that ends before the reference is
  // used.
  static const json::Value kNull;
  if (!data.is_object()) return kNull;
  auto it = data.find(name);
  return it == data.end() ? kNull : *it;
}

engine::ObswsRequestError field_out_of_range(std::string_view comment) {
  return engine::obsws_request_error(engine::kObswsRequestFieldOutOfRange, comment);
}

// Absence is tested before the type, so a client that sends null is told the field is missing.
engine::ObswsResult<std::string> require_string(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v) return std::unexpected(missing(name));
  if (!v->is_string()) return std::unexpected(wrong_type(name, " must be a string."));
  return v->get<std::string>();
}

// Accepts a value of any type; only an absent or null member is refused.
engine::ObswsResult<json::Value> require_value(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v) return std::unexpected(missing(name));
  return *v;
}

engine::ObswsResult<bool> require_bool(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v) return std::unexpected(missing(name));
  if (!v->is_boolean()) return std::unexpected(wrong_type(name, " must be true or false."));
  return v->get<bool>();
}

// Integers are accepted as well and come back as double.
engine::ObswsResult<double> require_number(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v) return std::unexpected(missing(name));
  if (!v->is_number()) return std::unexpected(wrong_type(name, " must be a number."));
  return v->get<double>();
}

// A state of an unexpected shape gives an empty list, and a scene without a usable name is
// skipped. Resolving against such a list ends in "not found" rather than in an error about the
// state.
std::vector<std::string> scene_names(const json::Value& state) {
  std::vector<std::string> names;
  if (!state.is_object()) return names;
  auto scenes = state.find("scenes");
  if (scenes == state.end() || !scenes->is_array()) return names;
  for (const auto& scene : *scenes) {
    if (auto name = scene_name_members(scene)) names.push_back(std::move(*name));
  }
  return names;
}

engine::ObswsResult<std::string> resolve_scene_in(const json::Value& state, const json::Value& data) {
  return resolve_scene_among(scene_names(state), data);
}

engine::ObswsResult<std::string> resolve_scene_among(const std::vector<std::string>& names, const json::Value& data) {
  const auto* name = member(data, "sceneName");
  // A string name decides alone: when it matches no scene the request fails, even if a valid
  // sceneUuid came with it. A sceneName of another type is passed over and the uuid is tried.
  if (name && name->is_string()) {
    const auto& want = name->get_ref<const std::string&>();
    if (std::find(names.begin(), names.end(), want) != names.end()) return want;
    return std::unexpected(
        engine::obsws_request_error(engine::kObswsResourceNotFound, "No scene was found by that name."));
  }
  const auto* uuid = member(data, "sceneUuid");
  if (uuid && uuid->is_string()) {
    for (const auto& n : names) {
      // The uuid follows from the name alone, so a renamed scene answers to a new uuid.
      if (engine::uuid_from_name(n) == uuid->get_ref<const std::string&>()) return n;
    }
    return std::unexpected(
        engine::obsws_request_error(engine::kObswsResourceNotFound, "No scene was found by that uuid."));
  }
  return std::unexpected(
      engine::obsws_request_error(engine::kObswsMissingRequestField, "Your request needs `sceneName` or `sceneUuid`."));
}

// The names alone: the whole state document was most of a scene item request's cost.
async::Task<engine::ObswsResult<ResolvedScene>> resolve_scene_listing(const engine::EngineRef& engine,
                                                                      const json::Value& data, bool with_items) {
  // A name given wins over a uuid, so that name alone is asked after.
  const auto* given = member(data, "sceneName");
  std::optional<std::string> only;
  // Without a name the filter stays empty, since a uuid can only be found by comparing it with the
  // names of all scenes.
  if (given && given->is_string()) only = given->get<std::string>();
  auto reading = run_studio_command(engine, studio::command::SceneNames{std::move(only), with_items});
  auto answer = co_await std::move(reading);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  std::vector<std::string> names;
  if (const auto* listed = member(*answer, "names"); listed && listed->is_array()) {
    for (const auto& name : *listed) {
      if (name.is_string()) names.push_back(name.get<std::string>());
    }
  }
  // The same check as for a full state, so a listing that lacks the wanted name produces the usual
  // error, including the one for a request with neither field.
  auto scene = resolve_scene_among(names, data);
  if (!scene) co_return std::unexpected(std::move(scene.error()));
  ResolvedScene out{std::move(*scene), std::nullopt};
  if (answer->is_object()) {
    if (auto items = answer->find("items"); items != answer->end() && !items->is_null()) {
      // Absent or null items leave the result's items unset, which a caller can tell apart from
      // the empty array given for items of an unexpected type. Moving them out is fine here
      // because the names were copied before.
      out.items = items->is_array() ? std::move(*items) : json::Value::array();
    }
  }
  co_return out;
}

async::Task<engine::ObswsResult<std::string>> resolve_scene(const engine::EngineRef& engine, const json::Value& data) {
  auto resolving = resolve_scene_listing(engine, data, false);
  auto scene = co_await std::move(resolving);
  if (!scene) co_return std::unexpected(std::move(scene.error()));
  co_return std::move(scene->name);
}

// The unsigned case has to come first, because an unsigned value also counts as an integer and
// would skip the range check. 9223372036854775807 is the largest id that passes; one more gives
// nothing, as does a fraction such as 1.5.
std::optional<std::int64_t> signed_id(const json::Value& v) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

engine::ObswsResult<std::int64_t> require_scene_item_id(const json::Value& data) {
  const auto* v = member(data, "sceneItemId");
  if (!v) return std::unexpected(missing("sceneItemId"));
  auto id = signed_id(*v);
  if (!id) return std::unexpected(wrong_type("sceneItemId", " must be a number."));
  return *id;
}

namespace {

// Absent, null and non-string members all look the same to the caller, which lets the resolvers
// fall through to their next field.
std::optional<std::string> text_member(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::string> name_with_uuid(const json::Value& list, std::string_view uuid) {
  if (!list.is_array()) return std::nullopt;
  for (const auto& entry : list) {
    auto name = text_member(entry, "name");
    // Entries without a string name are skipped, and the first match wins.
    if (name && engine::uuid_from_name(*name) == uuid) return name;
  }
  return std::nullopt;
}

}  // namespace

// Takes the uuid and the message by value, since both are still needed after the coroutine has
// been suspended.
async::Task<engine::ObswsResult<std::string>> find_name_by_uuid(const engine::EngineRef& engine, std::string uuid,
                                                                std::string not_found) {
  // The listed sources are asked first. A failure here is returned as it is, because nothing has
  // been searched yet.
  auto listing = run_studio_command(engine, studio::command::ListSources{});
  auto sources = co_await std::move(listing);
  if (!sources) co_return std::unexpected(std::move(sources.error()));
  if (auto name = name_with_uuid(*sources, uuid)) co_return std::move(*name);
  // The inputs of the host's obs-websocket state are a second place to look, for names the source
  // list doesn't hold. A failure of this reading isn't reported on its own; it ends in the
  // not-found answer.
  auto reading = with_studio_host(engine, [](studio::StudioHost& host) { return host.obsws_state(); });
  auto state = co_await std::move(reading);
  if (state && state->is_object()) {
    auto inputs = state->find("inputs");
    if (inputs != state->end()) {
      if (auto name = name_with_uuid(*inputs, uuid)) co_return std::move(*name);
    }
  }
  co_return std::unexpected(engine::obsws_request_error(engine::kObswsResourceNotFound, not_found));
}

async::Task<engine::ObswsResult<std::string>> resolve_input(const engine::EngineRef& engine, const json::Value& data) {
  // A given name is returned without asking the Studio, so the result is no proof that such an
  // input exists. Only a uuid costs a lookup.
  if (auto name = text_member(data, "inputName")) co_return std::move(*name);
  auto uuid = text_member(data, "inputUuid");
  if (!uuid) {
    co_return std::unexpected(engine::obsws_request_error(engine::kObswsMissingRequestField,
                                                          "Your request needs `inputName` or `inputUuid`."));
  }
  auto finding = find_name_by_uuid(engine, std::move(*uuid), "No input was found by that uuid.");
  co_return co_await std::move(finding);
}

async::Task<engine::ObswsResult<std::string>> resolve_source(const engine::EngineRef& engine, const json::Value& data) {
  // Both names are tried before either uuid: with inputName and sourceUuid in one request,
  // inputName decides.
  if (auto name = text_member(data, "sourceName")) co_return std::move(*name);
  if (auto name = text_member(data, "inputName")) co_return std::move(*name);
  auto uuid = text_member(data, "sourceUuid");
  if (!uuid) uuid = text_member(data, "inputUuid");
  if (!uuid) {
    co_return std::unexpected(engine::obsws_request_error(engine::kObswsMissingRequestField,
                                                          "Your request needs `sourceName` or `sourceUuid`."));
  }
  auto finding = find_name_by_uuid(engine, std::move(*uuid), "No source was found by that uuid.");
  co_return co_await std::move(finding);
}

async::Task<engine::ObswsResult<json::Value>> obsws_scene_items(const engine::EngineRef& engine, std::string scene) {
  auto listing = run_studio_command(engine, studio::command::ListSceneItems{std::move(scene)});
  auto items = co_await std::move(listing);
  if (!items) co_return std::unexpected(std::move(items.error()));
  // An answer that isn't an array counts as a scene without items, so callers can iterate the
  // result without a check.
  if (!items->is_array()) co_return json::Value::array();
  co_return std::move(*items);
}

// The pointers must not be null. Items whose id is absent or not a whole number never match, and
// the first match in the given order is returned.
const json::Value* find_item_by_id(std::span<const json::Value* const> items, std::int64_t id) {
  for (const auto* item : items) {
    const auto* v = member(*item, "id");
    if (v && signed_id(*v) == id) return item;
  }
  return nullptr;
}

std::optional<json::Value> scene_item_in(const json::Value& items, std::int64_t id) {
  // The search order is all items of the scene, then the direct children of its groups. If item 1
  // is a group with a child 2 and the scene has an item 2 of its own, the order is 1, 2, child 2,
  // and id 2 means the scene's item.
  if (!items.is_array()) return std::nullopt;
  // A group's children count their ids apart from the scene's: the scene's own item comes first.
  std::vector<const json::Value*> sequence;
  for (const auto& item : items) sequence.push_back(&item);
  for (const auto& item : items) {
    const auto* children = member(item, "children");
    if (!children || !children->is_array()) continue;
    for (const auto& child : *children) sequence.push_back(&child);
  }
  const auto* found = find_item_by_id(sequence, id);
  if (!found) return std::nullopt;
  return *found;
}

async::Task<engine::ObswsResult<json::Value>> scene_item_by_id(const engine::EngineRef& engine, std::string scene,
                                                               std::int64_t id) {
  auto listing = obsws_scene_items(engine, std::move(scene));
  auto items = co_await std::move(listing);
  if (!items) co_return std::unexpected(std::move(items.error()));
  // An id found neither in the scene nor in its groups becomes the request error for a missing
  // scene item.
  co_return engine::obsws_item_or_not_found(scene_item_in(*items, id), engine::ObswsMissing::SceneItemById);
}

}  // namespace corvalith::server
