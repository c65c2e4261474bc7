#include "server/obsws/obsws_studio.hpp"

#include <utility>

#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "studio/host/host_errors.hpp"

namespace corvalith::server {

namespace {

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

engine::ObswsRequestError wrong_type(std::string_view name, std::string_view must) {
  return engine::obsws_request_error(engine::kObswsInvalidRequestFieldType, "`" + std::string(name) + "`" + std::string(must));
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

async::Task<engine::ObswsResult<json::Value>> run_studio_command(const engine::EngineRef& engine,
                                                                 studio::StudioCommand command) {
  auto op = [command = std::move(command)](studio::StudioHost& host) mutable {
    return host.run_command(std::move(command));
  };
  auto running = with_studio_host(engine, std::move(op));
  co_return co_await std::move(running);
}

async::Task<engine::ObswsResult<json::Value>> studio_state(const engine::EngineRef& engine) {
  auto reading = run_studio_command(engine, studio::command::ScenesState{});
  co_return co_await std::move(reading);
}

engine::ObswsResult<std::string> require_string(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v) return std::unexpected(missing(name));
  if (!v->is_string()) return std::unexpected(wrong_type(name, " must be a string."));
  return v->get<std::string>();
}

engine::ObswsResult<bool> require_bool(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v) return std::unexpected(missing(name));
  if (!v->is_boolean()) return std::unexpected(wrong_type(name, " must be true or false."));
  return v->get<bool>();
}

engine::ObswsResult<double> require_number(const json::Value& data, std::string_view name) {
  const auto* v = member(data, name);
  if (!v) return std::unexpected(missing(name));
  if (!v->is_number()) return std::unexpected(wrong_type(name, " must be a number."));
  return v->get<double>();
}

std::vector<std::string> scene_names(const json::Value& state) {
  std::vector<std::string> names;
  if (!state.is_object()) return names;
  auto scenes = state.find("scenes");
  if (scenes == state.end() || !scenes->is_array()) return names;
  for (const auto& scene : *scenes) {
    if (!scene.is_object()) continue;
    auto name = scene.find("name");
    if (name != scene.end() && name->is_string()) names.push_back(name->get<std::string>());
  }
  return names;
}

engine::ObswsResult<std::string> resolve_scene_in(const json::Value& state, const json::Value& data) {
  const auto names = scene_names(state);
  const auto* name = member(data, "sceneName");
  if (name && name->is_string()) {
    const auto& want = name->get_ref<const std::string&>();
    if (std::find(names.begin(), names.end(), want) != names.end()) return want;
    return std::unexpected(engine::obsws_request_error(engine::kObswsResourceNotFound, "No scene was found by that name."));
  }
  const auto* uuid = member(data, "sceneUuid");
  if (uuid && uuid->is_string()) {
    for (const auto& n : names) {
      if (engine::uuid_from_name(n) == uuid->get_ref<const std::string&>()) return n;
    }
    return std::unexpected(engine::obsws_request_error(engine::kObswsResourceNotFound, "No scene was found by that uuid."));
  }
  return std::unexpected(
      engine::obsws_request_error(engine::kObswsMissingRequestField, "Your request needs `sceneName` or `sceneUuid`."));
}

async::Task<engine::ObswsResult<std::string>> resolve_scene(const engine::EngineRef& engine, const json::Value& data) {
  auto reading = studio_state(engine);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  co_return resolve_scene_in(*state, data);
}

}  // namespace corvalith::server
