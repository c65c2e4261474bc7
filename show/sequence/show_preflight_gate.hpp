// The pre-flight's word on a show start: nothing when the checklist is ready,
// else the refusal that names every failing row.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/show/preflight_view.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

// "Not ready: " and each failing row as "label: detail", joined by a space.
[[nodiscard]] std::string not_ready_text(const core::PreflightView& checklist);

[[nodiscard]] async::Task<engine::EngineResult<void>> preflight_gate(engine::EngineRef engine);

}  // namespace corvalith::show
