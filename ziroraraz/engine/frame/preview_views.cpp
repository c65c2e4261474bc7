/*
 * Runs one drawing thread per view and the engine calls that steer it. What a view shows lives in
 * the engine state under the engine's lock; its thread, flags and size cell live in a worker entry
 * under view_lock_. The thread copies out a picture description under the engine's lock, draws it
 * with the lock released, then sleeps until its next turn. Callers change the state or the flags,
 * and the thread picks them up at its next picture. Where both locks are held, the engine's is
 * taken first.
 */
#include "ziroraraz/engine/frame/preview_views.hpp"

#include <chrono>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/engine/frame/draw_items.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

std::atomic<std::uint32_t> g_hidden_views{0};
std::atomic<std::uint64_t> g_last_hidden_change{0};

// The view's picture now: its scene (or the program, with a running transition) at
// its picture size; nothing while there is nothing to show.
std::optional<PreviewSource> view_picture(EngineShared& engine, ViewKey key) {
  std::lock_guard guard(engine.lock);
  const auto& st = engine.state;
  const auto view = st.views.find(key);
  if (view == st.views.end()) return std::nullopt;
  const auto& v = view->second;
  // A multiview comes before the scene check, so it draws even with no scene set and nothing on
  // air.
  if (v.multiview) {
    const auto& p = v.multiview->picture;
    return PreviewSource(PreviewScene{multiview_draw_list(st, *v.multiview, engine.clock->now_ns()),
                                      std::max(p.layout_width, 1U), std::max(p.layout_height, 1U)});
  }
  if (!v.scene && !st.on_air_scene) return std::nullopt;
  const auto w = std::max(v.picture_width, 1U);
  const auto h = std::max(v.picture_height, 1U);
  auto layout = layout_canvas(st, w, h, v.scene, engine.clock->now_ns(), 0);
  if (auto* single = std::get_if<SingleLayout>(&layout)) {
    return PreviewSource(PreviewScene{std::move(single->items), single->width, single->height});
  }
  return PreviewSource(std::move(std::get<TransitionFrame>(layout)));
}

// Takes the lock a second time, so the view may have gone since its picture was laid out; it then
// gets an empty overlay.
PreviewOverlay view_overlay(EngineShared& engine, ViewKey key) {
  std::lock_guard guard(engine.lock);
  const auto it = engine.state.views.find(key);
  return it == engine.state.views.end() ? PreviewOverlay{} : it->second.overlay;
}

}  // namespace

// The flags are set without wake_lock. Passing through the lock here means a waiting thread has
// either not yet tested its condition or is already asleep, so the notify can't fall between the
// two and be lost.
void ViewWorkerShared::wake_up() {
  { std::lock_guard g(wake_lock); }
  wake.notify_all();
}

// 60 gives 16,666,666 ns. Rates of 0 and 1 share a branch, which also keeps 0 out of the division.
std::uint64_t preview_interval_ns(std::uint32_t fps) { return fps <= 1 ? kNanosPerSecond : kNanosPerSecond / fps; }

std::uint32_t hidden_view_count() { return g_hidden_views.load(); }
std::uint64_t last_hidden_change() { return g_last_hidden_change.load(); }

void note_view_hidden(bool now_hidden) {
  if (now_hidden) {
    g_hidden_views.fetch_add(1);
  } else {
    auto n = g_hidden_views.load();
    // A plain decrement at 0 would wrap to 4,294,967,295. A failed exchange reloads n, so the test
    // against 0 is made afresh on each try.
    while (n > 0 && !g_hidden_views.compare_exchange_weak(n, n - 1)) {
    }
  }
  g_last_hidden_change.store(monotonic_now_ns());
}

void run_preview(ViewKey key, std::shared_ptr<EngineShared> engine, std::shared_ptr<Compositor> compositor,
                 PreviewSurfacePtr surface, std::shared_ptr<ViewWorkerShared> worker, std::uint64_t interval_ns) {
  auto next = std::chrono::steady_clock::now();
  bool failing = false;
  while (!worker->stop.load()) {
    if (worker->draw_paused.load() || worker->hidden.load()) {
      std::unique_lock g(worker->wake_lock);
      // Sleeps until stopped or free to draw, looking again every 250 ms at the latest. The
      // continue then goes back through the stop test before anything is drawn.
      worker->wake.wait_for(g, std::chrono::milliseconds(250), [&] {
        return worker->stop.load() || (!worker->draw_paused.load() && !worker->hidden.load());
      });
      continue;
    }
    (void)apply_preview_resize(*compositor, *surface, std::chrono::steady_clock::now());
    if (auto picture = view_picture(*engine, key)) {
      auto shown = render_preview_frame(*compositor, *surface, *picture, view_overlay(*engine, key));
      if (!shown) {
        // Said once; the view keeps trying at its pace.
        if (!failing) {
          base::log_warn(kTarget, "a view couldn't draw view={} error={}", key, engine_error_text(shown.error()));
        }
        failing = true;
      } else {
        failing = false;
        if (*shown) worker->presented++;
      }
    }
    // Each load level halves the pace: at 30 frames a second the gap is 33 ms, then 67 ms at level
    // 1 and 133 ms at level 2. The cap of 2 bounds the shift.
    next += std::chrono::nanoseconds(interval_ns << std::min<std::uint8_t>(engine->load_level.load(), 2));
    const auto now = std::chrono::steady_clock::now();
    // After a slow picture or a rest the schedule starts again from now, so missed turns aren't
    // made up in a burst.
    if (next < now) next = now;
    std::unique_lock g(worker->wake_lock);
    // Only stop cuts this wait short; a pause or hide takes effect at the next turn.
    worker->wake.wait_until(g, next, [&] { return worker->stop.load(); });
  }
}

ViewKey MediaEngine::next_view_key() { return next_view_key_.fetch_add(1); }

EngineResult<ViewKey> MediaEngine::start_preview(PreviewWindow window, std::uint32_t surface_width,
                                                 std::uint32_t surface_height, std::uint32_t picture_width,
                                                 std::uint32_t picture_height, std::optional<std::string> scene) {
  auto compositor = shared_->renderer->compositor();
  if (!compositor) return std::unexpected(engine_errors::NoGraphicsCard{"the engine draws without a card's views"});
  auto surface = create_preview_surface(*compositor, window, surface_width, surface_height);
  if (!surface) return std::unexpected(surface.error());
  const auto key = next_view_key();
  {
    // The state goes in before the thread starts, so the thread's first look already finds its
    // view.
    std::lock_guard guard(shared_->lock);
    shared_->state.views[key] =
        ViewState{{}, std::move(scene), picture_width, picture_height, false, false, std::nullopt, std::nullopt};
  }
  auto worker = std::make_shared<ViewWorkerShared>();
  // Taken now because the surface itself moves into the thread below; resizing and hiding reach it
  // through this cell afterwards.
  worker->cell = preview_view_cell(**surface);
  ViewWorker entry;
  entry.shared = worker;
  try {
    entry.thread = std::thread([key, engine = shared_, compositor, surface = std::move(*surface), worker,
                                interval = preview_interval_ns(params_.fps)]() mutable {
      async::name_current_thread("corvalith-preview");
      run_preview(key, std::move(engine), std::move(compositor), std::move(surface), std::move(worker), interval);
    });
  } catch (const std::system_error& e) {
    return std::unexpected(message_error(std::string("the preview's thread didn't start (") + e.what() + ")"));
  }
  ViewWorker replaced;
  {
    std::lock_guard guard(view_lock_);
    auto& slot = view_workers_[key];
    replaced = std::exchange(slot, std::move(entry));
  }
  // Destroying a std::thread that is still joinable ends the process, so a displaced one is
  // detached first.
  if (replaced.thread.joinable()) replaced.thread.detach();
  return key;
}

void MediaEngine::set_view_content(ViewKey key, PreviewOverlay overlay) {
  std::lock_guard guard(shared_->lock);
  if (auto it = shared_->state.views.find(key); it != shared_->state.views.end())
    it->second.overlay = std::move(overlay);
}

void MediaEngine::replace_view_state(ViewKey key, std::optional<std::string> scene) {
  std::lock_guard guard(shared_->lock);
  if (auto it = shared_->state.views.find(key); it != shared_->state.views.end()) it->second.scene = std::move(scene);
}

// Only leaves a request in the cell; the view's own thread applies it before its next picture. A
// zero side becomes 1.
void MediaEngine::resize_view(ViewKey key, std::uint32_t width, std::uint32_t height) {
  std::lock_guard guard(view_lock_);
  const auto it = view_workers_.find(key);
  if (it == view_workers_.end() || !it->second.shared->cell) return;
  request_preview_size(*it->second.shared->cell, std::max(width, 1U), std::max(height, 1U));
}

// Paused and held are kept apart and the view rests while either is set, so with paused on,
// clearing held doesn't start it again. Both locks stay held through the store, so two callers at
// once can't leave draw_paused behind the state.
void MediaEngine::set_view_switch(ViewKey key, bool value, bool held_switch) {
  std::lock_guard guard(shared_->lock);
  const auto it = shared_->state.views.find(key);
  if (it == shared_->state.views.end()) return;
  (held_switch ? it->second.held : it->second.paused) = value;
  const bool paused = it->second.paused || it->second.held;
  std::lock_guard workers(view_lock_);
  if (const auto w = view_workers_.find(key); w != view_workers_.end()) {
    w->second.shared->draw_paused.store(paused);
    w->second.shared->wake_up();
  }
}

void MediaEngine::set_view_paused(ViewKey key, bool paused) { set_view_switch(key, paused, false); }
void MediaEngine::set_view_held(ViewKey key, bool held) { set_view_switch(key, held, true); }

void MediaEngine::set_view_hidden(ViewKey key, bool hidden) {
  std::lock_guard guard(view_lock_);
  const auto it = view_workers_.find(key);
  if (it == view_workers_.end()) return;
  auto& worker = *it->second.shared;
  // The exchange returns the old value, so repeating the same setting doesn't move the
  // process-wide count.
  if (worker.hidden.exchange(hidden) != hidden) note_view_hidden(hidden);
  if (worker.cell) worker.cell->hidden.store(hidden);
  if (!hidden) worker.wake_up();
}

std::optional<std::uint64_t> MediaEngine::view_frames_shown(ViewKey key) {
  std::lock_guard guard(view_lock_);
  const auto it = view_workers_.find(key);
  if (it == view_workers_.end()) return std::nullopt;
  return it->second.shared->presented.load();
}

// Takes the worker out of the map first, so other calls no longer find it, and joins with no lock
// held here. The caller must not hold the engine's lock either: the thread takes it for each
// picture, and the join would never end. A key without a worker skips to the erase, which does
// nothing if the view is already gone.
void MediaEngine::stop_view_worker(ViewKey key) {
  ViewWorker worker;
  {
    std::lock_guard guard(view_lock_);
    const auto it = view_workers_.find(key);
    if (it != view_workers_.end()) {
      worker = std::move(it->second);
      view_workers_.erase(it);
    }
  }
  if (worker.shared) {
    worker.shared->stop.store(true);
    worker.shared->wake_up();
    if (worker.thread.joinable()) worker.thread.join();
    // A view that goes while hidden no longer counts as hidden.
    if (worker.shared->hidden.load()) note_view_hidden(false);
  }
  std::lock_guard guard(shared_->lock);
  shared_->state.views.erase(key);
}

}  // namespace corvalith::ziroraraz
