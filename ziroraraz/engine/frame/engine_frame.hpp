// One frame of the engine: under the lock, every source is asked for its newest
// picture (each inside its own fault guard), the pictures go to the card, the
// canvases of the frame taps are composed, finished read-backs reach their
// consumers, and the counters and the status board are brought up to date.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ziroraraz/engine/canvas_spec.hpp"
#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

struct Rendering {
  CanvasSpec spec;
  std::unique_ptr<PendingCanvas> pending;  // none: failed, with the text
  std::string failure;
  // An output's own picture stretched from its canvas with this filter; kNoScaling:
  // a canvas composed as it is.
  std::uint8_t scale_filter = kNoScaling;
};

struct FrameJob {
  std::vector<OutputId> tap_ids;
  std::vector<std::pair<OutputId, std::size_t>> tap_rendering;  // tap id, index in renderings
  std::vector<Rendering> renderings;
  std::uint64_t time_ns = 0;
};

// Read-backs waiting beyond this many frames are waited for at once.
inline constexpr std::size_t kMostQueuedFrameJobs = 4;

struct FrameTiming {
  std::uint64_t frame_time_ns = 0;  // the slot's time (engine clock)
  std::uint64_t late_periods = 0;
  std::uint64_t call_start_ns = 0;
};

void run_engine_frame(EngineShared& shared, const FrameTiming& timing);

// Hands every queued rendering to its taps now (the shutdown and a tap's stop use it).
void drain_frame_jobs(EngineShared& shared);

// With the engine's lock held: the source's waiting picture goes to the card now.
void upload_pending_picture(EngineShared& shared, SourceId id);

// The snapshot the user interface reads while the engine is busy, rebuilt now; called
// with the engine's lock held.
void refresh_status_board(EngineShared& shared);

}  // namespace corvalith::ziroraraz
