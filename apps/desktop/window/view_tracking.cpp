/*
 * Feeds the main window's signals into a studio::WindowTracker and acts on the updates it returns.
 * A move or resize takes one tracker step and hands the update to carry_out, which hides or shows
 * views, sends resize events to the page and starts a settle timer; the timer then takes another
 * step the same way. poll_window_drag also steps the tracker but returns the news to its caller,
 * and announce_view_drag sends such news on. The state is one Tracking per thread, so the entry
 * points must share a thread.
 */
#include "apps/desktop/window/view_tracking.hpp"

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "apps/desktop/window/main_window.hpp"
#include "base/log.hpp"
#include "studio/host/studio_cell.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

struct Tracking {
  studio::WindowTracker tracker;
  std::optional<std::chrono::steady_clock::time_point> last_change;
  std::optional<std::array<int, 4>> geometry;
  bool detached = false;
};
// A call from another thread would get its own empty Tracking, not the window's.
Tracking& tracking() {
  thread_local Tracking t;
  return t;
}


double window_scale() {
  auto* window = main_gtk_window();
  const int scale = window != nullptr ? gtk_widget_get_scale_factor(GTK_WIDGET(window)) : 1;
  return scale > 0 ? static_cast<double>(scale) : 1.0;
}

void send_events(const std::vector<studio::LiveResizeEvent>& events) {
  auto* window = main_gtk_window();
  if (events.empty() || window == nullptr) return;
  int w = 0;
  int h = 0;
  gtk_window_get_size(window, &w, &h);  // logical pixels already
  (void)run_in_main_window(studio::live_resize_script(events, window_scale(), w, h));
}

// Declared early because start_timer and carry_out call each other.
void carry_out(const studio::ViewWindowUpdate& update);

void start_timer(const studio::SettleTimer& timer) {
  const auto generation = timer.generation;
  // The generation is captured by value and handed back on firing, so the tracker can tell this
  // timer from a later one.
  run_after(static_cast<std::uint32_t>(timer.delay.count()), [generation] {
    auto& t = tracking();
    carry_out(studio::deferred_layout_tick(t.tracker, generation, main_window_in_move_size(),
                                           std::chrono::steady_clock::now()));
  });
}

// With the Studio state borrowed; while a task holds it, once right after it.
void with_views(std::function<void(studio::StudioState&)> change) {
  auto done = studio::with_studio_state([&](studio::StudioState& s) {
    // Only a call that opened the batch itself flushes it.
    const bool opened = studio::open_view_placement_batch();
    change(s);
    if (opened) {
      studio::ViewWindowLayer sync_only;
      sync_only.sync = [] { gdk_display_flush(gdk_display_get_default()); };
      studio::flush_view_placement(sync_only);
    }
  });
  // The state was held, so change moves into a retry at the next loop turn; the retry goes through
  // with_views again and posts another if the state is still held.
  if (!done) run_after(0, [change = std::move(change)] { with_views(change); });
}

void carry_out(const studio::ViewWindowUpdate& update) {
  if (update.hide) with_views([](studio::StudioState& s) { studio::hide_views_for_move(s); });
  if (update.refresh) with_views([](studio::StudioState& s) { studio::show_views_after_move(s); });
  send_events(update.events);
  if (update.timer) start_timer(*update.timer);
}

}  // namespace

bool in_move_size_since(std::optional<std::chrono::steady_clock::time_point> last_change,
                        std::chrono::steady_clock::time_point now) {
  // Strictly less: a change 299 ms ago still counts, one exactly 300 ms ago does not.
  return last_change && now - *last_change < kMoveSizeQuiet;
}

bool main_window_in_move_size() {
  if (main_gtk_window() == nullptr) return false;
  return in_move_size_since(tracking().last_change, std::chrono::steady_clock::now());
}

void main_window_configured(int x, int y, int width, int height) {
  auto& t = tracking();
  if (t.detached) return;
  const std::array<int, 4> now_at{x, y, width, height};
  const bool first = !t.geometry;
  // A repeat of the same place and size must not renew last_change, or the window would seem to
  // keep moving.
  if (t.geometry == now_at) return;
  t.geometry = now_at;
  // The window's first place is no move.
  if (first) return;
  const auto now = std::chrono::steady_clock::now();
  t.last_change = now;
  carry_out(studio::move_size_changed(t.tracker, true, now));
}

void main_window_maximized_changed() {
  auto& t = tracking();
  if (t.detached) return;
  carry_out(studio::size_changed(t.tracker, true, std::chrono::steady_clock::now()));
}

void main_window_scale_changed(double scale) {
  auto& t = tracking();
  if (t.detached) return;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> physical;
  if (auto* window = main_gtk_window(); window != nullptr) {
    int w = 0;
    int h = 0;
    gtk_window_get_size(window, &w, &h);
    // GTK gives logical pixels: 800 by 600 at scale 2 becomes 1600 by 1200.
    physical = std::pair{static_cast<std::uint32_t>(std::max(w, 0) * scale),
                         static_cast<std::uint32_t>(std::max(h, 0) * scale)};
  }
  auto change = studio::apply_ui_scale(t.tracker, scale, physical, main_window_in_move_size(),
                                       std::chrono::steady_clock::now());
  if (!change.changed) return;
  carry_out(change.update);
  with_views([scale](studio::StudioState& s) { studio::set_view_scale(s, scale); });
  (void)run_in_main_window(studio::scale_changed_script(scale, change.previous, std::nullopt));
  base::log_debug(kTarget, "the window's scale changed scale={}", scale);
}

void main_window_shown(bool shown) {
  if (tracking().detached) return;
  with_views([shown](studio::StudioState& s) { studio::set_views_suspended(s, shown); });
  if (shown) carry_out(studio::refresh_view_windows(tracking().tracker));
}

void detach_window_watch() {
  auto& t = tracking();
  t.detached = true;
  // Without last_change, main_window_in_move_size answers false from here on, since
  // main_window_configured now returns before it could set it again.
  t.last_change.reset();
  studio::reset_window_tracker(t.tracker);
}

studio::DragState poll_window_drag() {
  auto& t = tracking();
  const auto update = studio::tracker_step(t.tracker, main_window_in_move_size(), std::chrono::steady_clock::now());
  studio::DragState drag;
  // Read after the step, so it reflects the state that the step left.
  drag.hidden = studio::views_must_stay_hidden(t.tracker);
  drag.reshow = update.refresh;
  for (const auto& e : update.events) drag.notices.emplace_back(e.active, e.seq);
  if (update.timer) {
    drag.settle_timer = std::pair{update.timer->generation, static_cast<std::uint32_t>(update.timer->delay.count())};
  }
  return drag;
}

void announce_view_drag(const studio::DragState& drag) {
  std::vector<studio::LiveResizeEvent> events;
  for (const auto& [active, seq] : drag.notices) events.push_back({active, seq});
  send_events(events);
  if (drag.settle_timer) {
    start_timer({drag.settle_timer->first, std::chrono::milliseconds(drag.settle_timer->second)});
  }
}

void run_after(std::uint32_t delay_ms, std::function<void()> fire) {
  // The heap copy outlives this call; GLib's destroy notify deletes it when the source is removed,
  // after its one run.
  auto* job = new std::function<void()>(std::move(fire));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, delay_ms,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace corvalith::desktop
