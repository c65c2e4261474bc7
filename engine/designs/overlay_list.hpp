// Every saved overlay in the order it was made, as the overlays page lists it.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "core/design/overlay.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<EngineResult<std::vector<core::Overlay>>> list_overlays(const Engine& engine);

}  // namespace corvalith::engine
