// Finding designs by id (the built-in ones first, a "builtin." id never from
// the store) and keeping the active alert design, which the alert decision
// reads, in step with the "alert_design" setting.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/design/design.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<EngineResult<core::Design>> resolve_design(EngineRef engine, std::string id);

// Never fails: whatever goes wrong leaves no active alert design.
[[nodiscard]] async::Task<void> load_design(EngineRef engine);

// The id of the design alerts use now, as saved; none when none is chosen.
[[nodiscard]] async::Task<EngineResult<std::optional<std::string>>> read_active_alert_design(const Engine& engine);
// Makes that design (none: no design) the one alerts use, saved and in
// force; a design of another kind is refused.
[[nodiscard]] async::Task<EngineResult<void>> set_active_alert_design(EngineRef engine, std::optional<std::string> id);

}  // namespace corvalith::engine
