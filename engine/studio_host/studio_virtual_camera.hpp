// The engine's switch of the built-in Studio's virtual camera. Turning it on
// starts an output of the Studio, so it waits behind the other encoder starts
// and collection switches; turning it off is never held up.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

// `source`: the scene or source the camera shows alone; none: the program.
// The Studio's answer: {"active": false}, or {"active": true, "every_app": flag}.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_set_virtual_camera(const Engine& engine, bool on,
                                                                               std::optional<std::string> source);

}  // namespace corvalith::engine
