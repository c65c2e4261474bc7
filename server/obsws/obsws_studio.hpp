// How obs-websocket requests reach the built-in Studio: the Studio host from
// the engine's slot, one Studio command or host operation at a time, their
// failures as request failures (NotReady while no Studio host is there, the
// Studio's own sentence otherwise), and the readers and resolvers of the
// request fields that every family shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/obsws/obsws_request_error.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::server {

// The Studio host, or nothing when the program runs without a desktop Studio.
[[nodiscard]] std::shared_ptr<studio::StudioHost> obsws_studio_host(const engine::Engine& engine);
[[nodiscard]] engine::ObswsRequestError no_studio_host();
// A host's failure sentence as the request's failure (702, tidied).
[[nodiscard]] engine::ObswsRequestError studio_failure(std::string text);
// An engine failure: NotReady while no Studio host is attached, else 702 with its text.
[[nodiscard]] engine::ObswsRequestError obsws_status_from_error(const engine::EngineError& error);

// Runs one host operation: `op(host)` gives a HostTask.
template <class Op>
[[nodiscard]] auto with_studio_host(const engine::EngineRef& engine, Op op) -> async::Task<
    engine::ObswsResult<typename std::invoke_result_t<Op&, studio::StudioHost&>::value_type::value_type>> {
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
// The Studio's statistics document, read anew for every request.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> obsws_studio_stats(const engine::EngineRef& engine);
// The Studio's state document (scenes, program and preview scene, transition).
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> studio_state(const engine::EngineRef& engine);

// A member of the request's data, or null when the data is no object or lacks it.
[[nodiscard]] const json::Value& data_member(const json::Value& data, std::string_view name);
// 402 with its comment.
[[nodiscard]] engine::ObswsRequestError field_out_of_range(std::string_view comment);

// Field readers: a member absent or null is missing (300); another type 401.
[[nodiscard]] engine::ObswsResult<std::string> require_string(const json::Value& data, std::string_view name);
[[nodiscard]] engine::ObswsResult<json::Value> require_value(const json::Value& data, std::string_view name);
[[nodiscard]] engine::ObswsResult<bool> require_bool(const json::Value& data, std::string_view name);
[[nodiscard]] engine::ObswsResult<double> require_number(const json::Value& data, std::string_view name);

// The scene names of a state document, in the Studio's order.
[[nodiscard]] std::vector<std::string> scene_names(const json::Value& state);
// "sceneName" wins over "sceneUuid"; both are matched exactly.
[[nodiscard]] engine::ObswsResult<std::string> resolve_scene_in(const json::Value& state, const json::Value& data);
[[nodiscard]] engine::ObswsResult<std::string> resolve_scene_among(const std::vector<std::string>& names,
                                                                   const json::Value& data);
[[nodiscard]] async::Task<engine::ObswsResult<std::string>> resolve_scene(const engine::EngineRef& engine,
                                                                          const json::Value& data);
// A resolved scene, with its items when the Studio listed them in the same call.
struct ResolvedScene {
  std::string name;
  std::optional<json::Value> items;  // the item list, an array; none: not listed
};
// As resolve_scene; with `with_items`, a scene given by name is listed in the same
// Studio call (one that can't be listed there is left for the caller to list).
[[nodiscard]] async::Task<engine::ObswsResult<ResolvedScene>> resolve_scene_listing(const engine::EngineRef& engine,
                                                                                    const json::Value& data,
                                                                                    bool with_items);

// A source by name ("sourceName", then "inputName", taken as given) or by uuid
// ("sourceUuid", then "inputUuid", looked up among the sources and inputs).
[[nodiscard]] async::Task<engine::ObswsResult<std::string>> resolve_source(const engine::EngineRef& engine,
                                                                           const json::Value& data);
// An input by name ("inputName", taken as given) or by uuid ("inputUuid").
[[nodiscard]] async::Task<engine::ObswsResult<std::string>> resolve_input(const engine::EngineRef& engine,
                                                                          const json::Value& data);
// The name whose uuid is `uuid`: the Studio's sources first, then its inputs;
// none is 600 with `not_found`.
[[nodiscard]] async::Task<engine::ObswsResult<std::string>> find_name_by_uuid(const engine::EngineRef& engine,
                                                                              std::string uuid, std::string not_found);

// "sceneItemId": a signed 64-bit JSON integer.
[[nodiscard]] engine::ObswsResult<std::int64_t> require_scene_item_id(const json::Value& data);
// The scene's items in the Studio's list order (top first); an answer that
// isn't an array is no items.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> obsws_scene_items(const engine::EngineRef& engine,
                                                                              std::string scene);
// The first object of the sequence whose "id" is that integer; a fraction, a
// text or an unsigned number past the signed range is no id.
[[nodiscard]] const json::Value* find_item_by_id(std::span<const json::Value* const> items, std::int64_t id);
// The item with that id among the scene's items, then its groups' children (one level).
[[nodiscard]] std::optional<json::Value> scene_item_in(const json::Value& items, std::int64_t id);
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> scene_item_by_id(const engine::EngineRef& engine,
                                                                             std::string scene, std::int64_t id);
// A JSON integer that fits a signed 64-bit id.
[[nodiscard]] std::optional<std::int64_t> signed_id(const json::Value& v);

}  // namespace corvalith::server
