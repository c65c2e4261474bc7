// The main window's moves, resizes and UI scale as the views see them: while the
// user drags or resizes the window the views hide and the page is told (it draws
// a placeholder); when the window has settled they come back. Pure steps over
// the tracker with the clock and the window's answer given, so the desktop
// drives them from its window events and settle timers.
//
//   auto update = move_size_changed(tracker, true, in_move_size, now);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::studio {

using TrackerClock = std::chrono::steady_clock;

enum class SettleKind : std::uint8_t { DragStart = 0, SizeChange = 1, End = 2 };

struct WindowTracker {
  std::optional<double> scale;
  std::optional<TrackerClock::time_point> pending_since;
  std::optional<TrackerClock::time_point> drag_started;
  std::optional<TrackerClock::time_point> drag_seen;
  std::uint64_t timer_generation = 0;
  std::uint64_t event_seq = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> logical_size;
  bool views_hidden = false;
  bool settled = false;
  std::optional<SettleKind> timer_kind;
};

struct LiveResizeEvent {
  bool active = false;
  std::uint64_t seq = 0;
  friend bool operator==(const LiveResizeEvent&, const LiveResizeEvent&) = default;
};

struct SettleTimer {
  std::uint64_t generation = 0;
  std::chrono::milliseconds delay{0};
  friend bool operator==(const SettleTimer&, const SettleTimer&) = default;
};

struct ViewWindowUpdate {
  std::vector<LiveResizeEvent> events;
  std::optional<SettleTimer> timer;
  bool hide = false;     // hide the views now
  bool refresh = false;  // show and refresh them now
};

// The main window entered (true) or left (false) a move or resize by the user.
[[nodiscard]] ViewWindowUpdate move_size_changed(WindowTracker& t, bool entered, TrackerClock::time_point now);
// A size change outside a drag (maximize, restore) started (true) or finished.
[[nodiscard]] ViewWindowUpdate size_changed(WindowTracker& t, bool changing, TrackerClock::time_point now);
// A check now: ends what has ended and shows the views once nothing goes on.
[[nodiscard]] ViewWindowUpdate tracker_step(WindowTracker& t, bool in_move_size, TrackerClock::time_point now);
// Whether the views must stay hidden after a step.
[[nodiscard]] bool views_must_stay_hidden(const WindowTracker& t);
// The window no longer reports to the tracker: an open drag and a pending size change
// are forgotten, and a settle timer still in flight finds a new generation and does nothing.
void reset_window_tracker(WindowTracker& t);
// A settle timer fired; one superseded by a newer timer does nothing.
[[nodiscard]] ViewWindowUpdate deferred_layout_tick(WindowTracker& t, std::uint64_t generation, bool in_move_size,
                                                    TrackerClock::time_point now);
// Everything live ends at once (the window was restored or shown).
[[nodiscard]] ViewWindowUpdate refresh_view_windows(WindowTracker& t);

struct ScaleChange {
  ViewWindowUpdate update;
  bool changed = false;  // re-place the views and tell the page
  std::optional<double> previous;
};
// A new UI scale, with the window's size in physical pixels when known.
[[nodiscard]] ScaleChange apply_ui_scale(WindowTracker& t, double scale,
                                         std::optional<std::pair<std::uint32_t, std::uint32_t>> physical,
                                         bool in_move_size, TrackerClock::time_point now);

// The page's scripts: the events joined with "; ", and the scale's news.
[[nodiscard]] std::string live_resize_script(const std::vector<LiveResizeEvent>& events, double scale, double width,
                                             double height);
[[nodiscard]] std::string scale_changed_script(double scale, std::optional<double> previous,
                                               const std::optional<std::string>& display);

}  // namespace corvalith::studio
