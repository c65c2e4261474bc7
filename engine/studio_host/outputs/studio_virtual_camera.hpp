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

// Whether the camera every program sees can be and is set up:
// {"every_app_possible", "every_app_on", "store"}.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_virtual_camera_setup(const Engine& engine);
// Sets that camera up (true) or takes it away (false), with the user's consent, and
// answers the same facts afterwards; a running camera starts again. No lock: the
// consent can take minutes.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_setup_virtual_camera(const Engine& engine,
                                                                                 bool every_app);

}  // namespace corvalith::engine
