// The engine's switch of the built-in Studio's NDI network output. As with the
// virtual camera, turning it on starts an output of the Studio, so it waits
// behind the other encoder starts and collection switches; turning it off is
// never held up.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

// `name`: the NDI source name other machines see; none: the Studio's own.
// The Studio's answer: {"active": true, "name": ...} or {"active": false, "name": null}.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_set_ndi_output(const Engine& engine, bool on,
                                                                           std::optional<std::string> name);

}  // namespace corvalith::engine
