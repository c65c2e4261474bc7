// The Studio's views of the engine's picture: each view draws into its window's
// surface from a thread of its own ("corvalith-preview") at the canvas rate, showing
// the scene it follows or the program, and rests while it is paused, held or hidden.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "ziroraraz/engine/engine_shared.hpp"
#include "ziroraraz/gpu/preview/preview.hpp"

namespace corvalith::ziroraraz {

// What a view's window side and its thread share.
struct ViewWorkerShared {
  std::atomic<bool> draw_paused{false};
  std::atomic<bool> hidden{false};
  std::atomic<bool> stop{false};
  std::mutex wake_lock;
  std::condition_variable wake;
  std::shared_ptr<PreviewViewCell> cell;  // the surface's size cell
  std::atomic<std::uint64_t> presented{0};
  void wake_up();
};

struct ViewWorker {
  std::shared_ptr<ViewWorkerShared> shared;
  std::thread thread;
};

// One second over the rate in whole nanoseconds; a rate of 0 or 1 gives one second.
[[nodiscard]] std::uint64_t preview_interval_ns(std::uint32_t fps);

// Views whose window is hidden, across the process, and when that last changed.
[[nodiscard]] std::uint32_t hidden_view_count();
[[nodiscard]] std::uint64_t last_hidden_change();
void note_view_hidden(bool now_hidden);

// The thread's body: draws until `worker.stop`.
void run_preview(ViewKey key, std::shared_ptr<EngineShared> engine, std::shared_ptr<Compositor> compositor,
                 PreviewSurfacePtr surface, std::shared_ptr<ViewWorkerShared> worker, std::uint64_t interval_ns);

}  // namespace corvalith::ziroraraz
