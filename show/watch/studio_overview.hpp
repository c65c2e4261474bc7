// What one live pass sees of the Studio, read once and shared by its steps:
// the scene list (its "current" is the scene on air, "black" the fade to
// black), the audio inputs of the scene on air and the items of the scenes it
// shows, by scene name. Each is absent when the Studio couldn't tell.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

struct StudioOverview {
  std::optional<json::Value> scenes;
  std::optional<json::Value> audio;
  std::optional<json::Value> items;  // an object when present
};

[[nodiscard]] async::Task<StudioOverview> read_studio_overview(const engine::Engine& engine);

// The scene on air when the scene list names one (an empty name included).
[[nodiscard]] std::optional<std::string> overview_scene(const StudioOverview& overview);

}  // namespace corvalith::show
