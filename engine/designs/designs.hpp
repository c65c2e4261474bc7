// Finding designs by id (the built-in ones first, a "builtin." id never from
// the store) and keeping the active alert design, which the alert decision
// reads, in step with the "alert_design" setting.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/design/design.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<EngineResult<core::Design>> resolve_design(EngineRef engine, std::string id);

// Never fails: whatever goes wrong leaves no active alert design.
[[nodiscard]] async::Task<void> load_design(EngineRef engine);

}  // namespace corvalith::engine
