// The reopen worker: one short-lived thread per reopen the watchdog admits. It closes
// the source's old feed, opens the source again away from the engine lock, and
// installs the result only if the source still wants this very job (same ticket,
// equal spec): a late worker never overwrites a newer state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ziroraraz/engine/engine_shared.hpp"
#include "ziroraraz/engine/sources/worker_counter.hpp"

namespace corvalith::ziroraraz {

struct ReopenJob {
  std::shared_ptr<PictureFeed> previous;  // closed by the worker before it opens again
  SourceSpec spec;
  EngineParams params;
  std::string name;
  std::string why;
  SourceId id = 0;
  std::uint64_t ticket = 0;
  std::uint32_t tries = 0;  // before this job
  std::uint64_t pass_now = 0;
  WorkerHold hold;
};

// Body of a "ziroraraz-reopen" thread.
void run_reopen_worker(const std::shared_ptr<EngineShared>& shared, ReopenJob job);

// The wait before the next reopen of the source after `tries` reopens: the camera
// series, a microphone's quick one once it has worked, else the patient one.
[[nodiscard]] std::uint64_t reopen_backoff(const SourceEntry& entry, std::uint32_t tries);

// The document's name of the source (empty when it has none).
[[nodiscard]] std::string source_name_of(const EngineState& state, SourceId id);

}  // namespace corvalith::ziroraraz
