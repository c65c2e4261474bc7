/*
 * Answers the input requests by turning each into one or more Studio commands and shaping the
 * answers for the client. handle_input_request picks the branch; the helpers that act on one input
 * first resolve it to a name, then check the request's other members, and only then send the
 * command that writes. An error at any step ends the request and is passed on as it stands. The
 * functions that build lists and settings are plain JSON to JSON, so they run without an engine.
 */
#include "server/obsws/obsws_input_requests.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_input_audio_requests.hpp"
#include "server/obsws/obsws_list_records.hpp"
#include "server/obsws/obsws_settings_safety.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;

// CreateInput is the one type here without a test of its own in handle_input_request: it is what
// remains after the others. A type added to this list without a branch there would therefore be
// run as CreateInput.
constexpr std::array<std::string_view, 6> kTypes{"GetInputList",     "GetInputKindList", "GetInputSettings",
                                                 "SetInputSettings", "SetInputName",     "CreateInput"};

// The engine is taken by reference, so the calling coroutine must keep its own EngineRef until
// this task has finished; the helpers below do so by taking theirs by value.
async::Task<Result> run(const engine::EngineRef& engine, studio::StudioCommand command) {
  auto running = run_studio_command(engine, std::move(command));
  co_return co_await std::move(running);
}

engine::ObswsRequestError refused(std::string_view why) {
  return engine::obsws_request_error(engine::kObswsRequestFieldOutOfRange, why);
}

// The answer is put together from two commands: the source list gives the kind, SourceSettings the
// values. `data` is a reference into the frame of handle_input_request, which waits for this task;
// a temporary passed here could be gone after the first suspension.
async::Task<Result> input_settings(engine::EngineRef engine, const json::Value& data) {
  auto resolving = resolve_input(engine, data);
  auto name = co_await std::move(resolving);
  if (!name) co_return std::unexpected(std::move(name.error()));
  auto listing = run(engine, studio::command::ListSources{});
  auto sources = co_await std::move(listing);
  if (!sources) co_return std::unexpected(std::move(sources.error()));
  // Points into `sources`, so that list must stay alive and unchanged until the answer is built at
  // the end.
  const json::Value* kind = nullptr;
  if (sources->is_array()) {
    for (const auto& s : *sources) {
      const auto& n = data_member(s, "name");
      if (n.is_string() && n.get_ref<const std::string&>() == *name) {
        kind = &data_member(s, "kind");
        break;
      }
    }
  }
  // The list is fetched after the name was resolved, so the source can be gone by now; that, and
  // an entry whose kind is not text, is answered as a missing input.
  if (!kind || !kind->is_string()) co_return std::unexpected(engine::obsws_not_found(engine::ObswsMissing::Input));
  auto reading = run(engine, studio::command::SourceSettings{*name});
  auto settings = co_await std::move(reading);
  if (!settings) co_return std::unexpected(std::move(settings.error()));
  co_return json::Value{{"inputKind", *kind}, {"inputSettings", redact_json_value(*settings)}};
}

async::Task<Result> set_input_settings(engine::EngineRef engine, const json::Value& data) {
  auto resolving = resolve_input(engine, data);
  auto name = co_await std::move(resolving);
  if (!name) co_return std::unexpected(std::move(name.error()));
  auto given = require_value(data, "inputSettings");
  if (!given) co_return std::unexpected(std::move(given.error()));
  // replacing_settings walks the members by key, so anything but an object has to be turned away
  // before it.
  if (!given->is_object()) {
    co_return std::unexpected(
        engine::obsws_request_error(engine::kObswsInvalidRequestFieldType, "`inputSettings` must be an object."));
  }
  // Runs before any settings are read or written, so refused settings leave the input as it was.
  if (auto why = check_settings_safety(*given)) co_return std::unexpected(refused(*why));
  json::Value settings = *given;
  const auto& overlay = data_member(data, "overlay");
  // Only an explicit false replaces the settings. With `overlay` absent, true or not a boolean,
  // the given members are sent alone.
  if (overlay.is_boolean() && !overlay.get<bool>()) {
    auto reading = run(engine, studio::command::SourceSettings{*name});
    auto current = co_await std::move(reading);
    if (!current) co_return std::unexpected(std::move(current.error()));
    settings = replacing_settings(*current, *given);
  }
  auto writing = run(engine, studio::command::UpdateSourceSettings{*name, std::move(settings)});
  auto written = co_await std::move(writing);
  if (!written) co_return std::unexpected(std::move(written.error()));
  co_return nullptr;
}

// The input is resolved before `newInputName` is looked at, so a request wrong in both is answered
// with the error about the input.
async::Task<Result> set_input_name(engine::EngineRef engine, const json::Value& data) {
  auto resolving = resolve_input(engine, data);
  auto name = co_await std::move(resolving);
  if (!name) co_return std::unexpected(std::move(name.error()));
  auto new_name = require_string(data, "newInputName");
  if (!new_name) co_return std::unexpected(std::move(new_name.error()));
  auto renaming = run(engine, studio::command::RenameSource{*name, *new_name});
  auto renamed = co_await std::move(renaming);
  if (!renamed) co_return std::unexpected(std::move(renamed.error()));
  co_return nullptr;
}

// Scene, name, kind and settings are checked in that order before anything is added. The new scene
// item's id comes from the Studio's answer and is needed for the second command, which hides the
// item when the client asked for that.
async::Task<Result> create_input(engine::EngineRef engine, const json::Value& data) {
  auto resolving = resolve_scene(engine, data);
  auto scene = co_await std::move(resolving);
  if (!scene) co_return std::unexpected(std::move(scene.error()));
  auto name = require_string(data, "inputName");
  if (!name) co_return std::unexpected(std::move(name.error()));
  auto kind = require_string(data, "inputKind");
  if (!kind) co_return std::unexpected(std::move(kind.error()));
  json::Value settings = data.is_object() && data.contains("inputSettings") ? data.at("inputSettings") : json::Value::object();
  if (auto why = check_settings_safety(settings)) co_return std::unexpected(refused(*why));
  const auto& enabled = data_member(data, "sceneItemEnabled");
  // Hidden only on an explicit false; an absent or non-boolean `sceneItemEnabled` leaves the item
  // as it was added.
  const bool hidden = enabled.is_boolean() && !enabled.get<bool>();
  auto adding = run(engine, studio::command::AddNewSource{*scene, *kind, *name, std::move(settings), true});
  auto added = co_await std::move(adding);
  if (!added) co_return std::unexpected(std::move(added.error()));
  // 0 stands for an answer without a usable item id. Hiding is then skipped, since there is no
  // item to name, and the client reads `sceneItemId` 0.
  const auto id = signed_id(data_member(data_member(*added, "item"), "id")).value_or(0);
  if (id != 0 && hidden) {
    auto hiding = run(engine, studio::command::EditSceneItem{*scene, id, studio::ItemAction::Hide});
    auto done = co_await std::move(hiding);
    if (!done) co_return std::unexpected(std::move(done.error()));
  }
  // The uuid is computed from the name by the same function as in input_entries, so nothing has to
  // be stored to match the two.
  co_return json::Value{{"inputUuid", engine::uuid_from_name(*name)}, {"sceneItemId", id}};
}

}  // namespace

bool is_input_request(std::string_view type) {
  return std::ranges::find(kTypes, type) != kTypes.end() || is_input_audio_request(type);
}

// Entries keep the order of the source list. A source needs a text name, because the uuid is made
// from it; a missing kind is no obstacle and goes out as null.
json::Value input_entries(const json::Value& sources, const json::Value& kind_filter) {
  json::Value out = json::Value::array();
  if (!sources.is_array()) return out;
  for (const auto& s : sources) {
    if (!s.is_object()) continue;
    const auto& kind = data_member(s, "kind");
    // A filter that is not text is ignored rather than refused. With a text filter, a source
    // without a kind never matches.
    if (kind_filter.is_string() && kind != kind_filter) continue;
    const auto& name = data_member(s, "name");
    if (!name.is_string()) continue;
    out.push_back(json::Value{{"inputKind", kind},
                              {"inputName", name},
                              {"inputUuid", engine::uuid_from_name(name.get_ref<const std::string&>())},
                              {"unversionedInputKind", kind}});
  }
  return out;
}

// Entries without a text id are dropped: "b", {"id":"a"}, "b", {"id":3} gives b, a, b, which is
// sorted to a, b, b and cut to a, b.
json::Value input_kind_names(const json::Value& kinds) {
  std::vector<std::string> names;
  const auto& inputs = data_member(kinds, "inputs");
  if (inputs.is_array()) {
    for (const auto& entry : inputs) {
      if (auto id = input_kind_id(entry)) names.push_back(std::move(*id));
    }
  }
  // std::unique only drops equal neighbours, so the sort has to come first.
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  json::Value out = json::Value::array();
  for (auto& n : names) out.push_back(std::move(n));
  return out;
}

// `given` must be an object; a `current` that is not one just adds no nulls.
json::Value replacing_settings(const json::Value& current, const json::Value& given) {
  json::Value out = json::Value::object();
  if (current.is_object()) {
    for (auto it = current.begin(); it != current.end(); ++it) out[it.key()] = nullptr;
  }
  // Written second so that the client's values overwrite the nulls; the other way round, each
  // member present in both would be sent as null.
  for (auto it = given.begin(); it != given.end(); ++it) out[it.key()] = it.value();
  return out;
}

// `type` and `data` are taken by value and live in this frame, which is what lets the helpers hold
// `data` by reference while they wait.
async::Task<Result> handle_input_request(engine::EngineRef engine, std::string type, json::Value data) {
  if (is_input_audio_request(type)) {
    auto running = handle_input_audio_request(engine, std::move(type), std::move(data));
    co_return co_await std::move(running);
  }
  if (type == "GetInputList") {
    auto listing = run(engine, studio::command::ListSources{});
    auto sources = co_await std::move(listing);
    if (!sources) co_return std::unexpected(std::move(sources.error()));
    co_return json::Value{{"inputs", input_entries(*sources, data_member(data, "inputKind"))}};
  }
  if (type == "GetInputKindList") {
    // The kinds are asked of the host itself, not through a Studio command as in the other
    // branches.
    auto reading = with_studio_host(engine, [](studio::StudioHost& host) { return host.kinds(); });
    auto kinds = co_await std::move(reading);
    if (!kinds) co_return std::unexpected(std::move(kinds.error()));
    co_return json::Value{{"inputKinds", input_kind_names(*kinds)}};
  }
  if (type == "GetInputSettings") {
    auto running = input_settings(engine, data);
    co_return co_await std::move(running);
  }
  if (type == "SetInputSettings") {
    auto running = set_input_settings(engine, data);
    co_return co_await std::move(running);
  }
  if (type == "SetInputName") {
    auto running = set_input_name(engine, data);
    co_return co_await std::move(running);
  }
  auto running = create_input(engine, data);
  co_return co_await std::move(running);
}

}  // namespace corvalith::server
