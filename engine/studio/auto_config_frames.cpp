/*
 * Gives the rest of the engine its access to the automatic configuration's record: a view for
 * display, a live frame built from such a view, and a check that turns a running benchmark into a
 * conflict error. Both reads go through the locked value's update and return copies, so no
 * reference into the record leaves the lock.
 */
#include "engine/studio/auto_config_frames.hpp"

#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

studio::AutoConfigView auto_config_view(Engine& engine) {
  // Read before the lock is requested, so a job started in between lies after now and shows 0 ms
  // elapsed.
  const auto now = std::chrono::steady_clock::now();
  return engine.studio().auto_config().update([&](AutoConfigRecord& r) { return auto_config_view_of(r, now); });
}

void autoconfig_progress_json(Engine& engine, const studio::AutoConfigView& view) {
  engine.bus().publish_live(build_event_frame(std::nullopt, "auto_config", studio::job_status_to_json(view)));
}

EngineResult<void> refuse_while_benchmark_runs(const Engine& engine) {
  const bool running = engine.studio().auto_config().update([](AutoConfigRecord& r) { return benchmark_running(r); });
  if (!running) return {};
  return std::unexpected(EngineError{EngineError::Record{
      ErrorRecord{ErrorKind::Conflict, "benchmark_running", "An encoder benchmark is running.",
                  "Wait for the benchmark to finish or cancel it first."}}});
}

}  // namespace corvalith::engine
