#include "show/sequence/show_preflight_gate.hpp"

#include "engine/action_error.hpp"

namespace corvalith::show {

async::Task<engine::EngineResult<void>> preflight_gate(engine::EngineRef) {
  // The checklist isn't built into this version: only a forced start goes ahead.
  co_return std::unexpected(engine::EngineError::action(engine::action_error_unprocessable(
      "preflight_not_here", "The pre-flight checklist isn't here yet.", "Press Start anyway to start without it.")));
}

}  // namespace corvalith::show
