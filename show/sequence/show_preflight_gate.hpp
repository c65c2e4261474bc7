// The pre-flight's word on a show start: nothing when the checklist is ready,
// else the refusal that names every failing row.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

[[nodiscard]] async::Task<engine::EngineResult<void>> preflight_gate(engine::EngineRef engine);

}  // namespace corvalith::show
