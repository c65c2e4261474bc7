// Asking the vertical canvas to follow a face or the action inside one item of
// a vertical scene, or to stop: the request as the page sends it, checked by
// the engine before the Studio sees it.
//
//   auto following = co_await studio_vertical_follow(engine, FollowSet{.scene = "Vertical", .item = 3});
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

// "scene" and "item" both: follow; neither: stop. Other members are refused.
struct FollowSet {
  std::optional<std::string> scene;
  std::optional<std::int64_t> item;
  std::optional<std::string> what;  // "face" or "action"
};
CORVALITH_JSON_RECORD(FollowSet);

[[nodiscard]] EngineResult<void> check_follow_set(const FollowSet& follow);

// Checked, then run by the Studio: the follow state, as the GET reads it.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_vertical_follow(const Engine& engine, FollowSet follow);

}  // namespace corvalith::engine
