// How obs-websocket requests reach the built-in Studio: the Studio host from
// the engine's slot, one Studio command or host operation at a time, their
// failures as request failures (NotReady while no Studio host is there, the
// Studio's own sentence otherwise), and the readers and resolvers of the
// request fields that every family shares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::server {

// The Studio host, or nothing when the program runs without a desktop Studio.
[[nodiscard]] std::shared_ptr<studio::StudioHost> obsws_studio_host(const engine::Engine& engine);
[[nodiscard]] engine::ObswsRequestError no_studio_host();
// A host's failure sentence as the request's failure (702, tidied).
[[nodiscard]] engine::ObswsRequestError studio_failure(std::string text);

// Runs one host operation: `op(host)` gives a HostTask.
template <class Op>
[[nodiscard]] auto with_studio_host(const engine::EngineRef& engine, Op op)
    -> async::Task<engine::ObswsResult<typename std::invoke_result_t<Op&, studio::StudioHost&>::value_type::value_type>> {
  using T = typename std::invoke_result_t<Op&, studio::StudioHost&>::value_type::value_type;
  auto host = obsws_studio_host(*engine);
  if (!host) co_return std::unexpected(no_studio_host());
  auto running = op(*host);
  auto answer = co_await std::move(running);
  if (!answer) co_return std::unexpected(studio_failure(std::move(answer.error())));
  if constexpr (std::is_void_v<T>) {
    co_return engine::ObswsResult<void>{};
  } else {
    co_return std::move(*answer);
  }
}

[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> run_studio_command(const engine::EngineRef& engine,
                                                                               studio::StudioCommand command);
// The Studio's state document (scenes, program and preview scene, transition).
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> studio_state(const engine::EngineRef& engine);

// Field readers: a member absent or null is missing (300); another type 401.
[[nodiscard]] engine::ObswsResult<std::string> require_string(const json::Value& data, std::string_view name);
[[nodiscard]] engine::ObswsResult<bool> require_bool(const json::Value& data, std::string_view name);
[[nodiscard]] engine::ObswsResult<double> require_number(const json::Value& data, std::string_view name);

// The scene names of a state document, in the Studio's order.
[[nodiscard]] std::vector<std::string> scene_names(const json::Value& state);
// "sceneName" wins over "sceneUuid"; both are matched exactly.
[[nodiscard]] engine::ObswsResult<std::string> resolve_scene_in(const json::Value& state, const json::Value& data);
[[nodiscard]] async::Task<engine::ObswsResult<std::string>> resolve_scene(const engine::EngineRef& engine,
                                                                          const json::Value& data);

}  // namespace corvalith::server
