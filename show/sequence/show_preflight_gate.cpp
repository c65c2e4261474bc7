/*
 * Builds the pre-flight checklist and turns one that isn't ready into an action error; start_show
 * awaits it for unforced starts only.
 */
#include "show/sequence/show_preflight_gate.hpp"

#include <string>
#include <utility>

#include "engine/action_error.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

std::string not_ready_text(const core::PreflightView& checklist) {
  std::string out = "Not ready:";
  for (const auto& row : checklist.checks) {
    // Each row brings its own leading space: label "Key" with detail "missing" gives "Not ready:
    // Key: missing".
    if (row.status == core::ChecklistStatus::Fail) out += " " + row.label + ": " + row.detail;
  }
  return out;
}

async::Task<engine::EngineResult<void>> preflight_gate(engine::EngineRef engine) {
  auto building = build_preflight_checklist(*engine);
  const auto checklist = co_await std::move(building);
  if (checklist.ready) co_return engine::EngineResult<void>{};
  co_return std::unexpected(engine::EngineError::action(engine::action_error_unprocessable(
      "preflight_failed", not_ready_text(checklist), "Fix what the checklist shows, or press Start anyway.")));
}

}  // namespace corvalith::show
