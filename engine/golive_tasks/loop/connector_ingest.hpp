// The connector ingest task: asks a platform's connector once where the
// stream of one picture goes ("main": `prepare_ingest`, "vertical":
// `vertical_ingest`), publishes the answer to every destination waiting on its
// channel, and unregisters itself. A connector that throws or a task that is
// cancelled is published as lost, so no waiter stays on pending.
#pragma once

#include <expected>
#include <optional>

#include "base/async/task.hpp"
#include "base/async/watch.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_state.hpp"

namespace corvalith::engine {

async::Task<void> connector_ingest_task(connector::ConnectorHandle connector, core::Platform platform,
                                        golive::DestinationCanvas canvas, EngineRef engine, IngestChannel channel);

// Runs the task detached on the engine's runtime; nobody awaits it.
void spawn_ingest_task(EngineRef engine, core::Platform platform, golive::DestinationCanvas canvas,
                       connector::ConnectorHandle connector, IngestChannel channel);

// The running task's answer of the platform and picture when it was made for
// this very connector less than 120 s ago; a registration that isn't is dropped.
[[nodiscard]] std::optional<async::WatchReceiver<IngestOutcome>> find_ingest_task(
    GoLiveState& state, core::Platform platform, golive::DestinationCanvas canvas,
    const connector::ConnectorHandle& connector);

// A receiver of the shared answer of the platform and picture: the running
// task's when it was made for this very connector less than 120 s ago,
// otherwise a new task's (registered, then spawned).
[[nodiscard]] async::WatchReceiver<IngestOutcome> join_ingest_task(EngineRef engine, core::Platform platform,
                                                                   golive::DestinationCanvas canvas,
                                                                   const connector::ConnectorHandle& connector);

// The first answer that isn't pending, or Closed when the task went without one.
async::Task<std::expected<IngestOutcome, async::Closed>> wait_ingest_answer(async::WatchReceiver<IngestOutcome> rx);

}  // namespace corvalith::engine
