/*
 * Decides when the views hide and come back while the main window is dragged or resized. A drag
 * and a pending size change can overlap; each step updates both and returns what the caller must
 * do: send events to the page, hide or refresh the views, start a timer. When the timer fires, the
 * caller passes its generation to deferred_layout_tick, which waits again or ends the activity. A
 * timer whose generation no longer matches does nothing. Times are passed in, so no step reads the
 * clock.
 */
#include "studio/lifecycle/window_tracker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kDragTick = milliseconds(500);
// The views stay hidden this long after an ordinary end, so a new drag that follows at once does
// not make them flash.
constexpr auto kEndTick = milliseconds(250);
constexpr auto kQuietTime = seconds(2);
constexpr auto kLongestDrag = seconds(15);
// The drag timer repeats its active event no more often than this, so about one tick in four sends
// one.
constexpr auto kDragNotice = seconds(2);

// Stops at the largest value instead of wrapping to zero, so the numbers never go down.
std::uint64_t bump(std::uint64_t v) { return v == std::numeric_limits<std::uint64_t>::max() ? v : v + 1; }

void event(WindowTracker& t, ViewWindowUpdate& u, bool active) {
  t.event_seq = bump(t.event_seq);
  u.events.push_back({active, t.event_seq});
}

// Only the generation travels with the timer. Its kind stays in the tracker, where
// deferred_layout_tick looks it up.
void start_timer(WindowTracker& t, ViewWindowUpdate& u, SettleKind kind, milliseconds delay) {
  t.timer_generation = bump(t.timer_generation);
  t.timer_kind = kind;
  u.timer = SettleTimer{t.timer_generation, delay};
}

// Asks for a hide only when the views are showing, as show asks for a refresh only when they are
// hidden, so repeated calls ask once.
void hide(WindowTracker& t, ViewWindowUpdate& u) {
  if (t.views_hidden) return;
  t.views_hidden = true;
  u.hide = true;
}

void show(WindowTracker& t, ViewWindowUpdate& u) {
  if (!t.views_hidden) return;
  t.views_hidden = false;
  u.refresh = true;
}

// drag_seen alone marks a drag as open; drag_started only measures its length.
bool drag_open(const WindowTracker& t) { return t.drag_seen.has_value(); }

void close_drag(WindowTracker& t) {
  t.drag_seen.reset();
  t.drag_started.reset();
}

}  // namespace

// Event numbers, scale and logical size are kept, so the page still sees rising numbers
// afterwards.
void reset_window_tracker(WindowTracker& t) {
  close_drag(t);
  t.pending_since.reset();
  t.views_hidden = false;
  t.settled = false;
  t.timer_kind.reset();
  t.timer_generation = bump(t.timer_generation);
}

ViewWindowUpdate move_size_changed(WindowTracker& t, bool entered, TrackerClock::time_point now) {
  ViewWindowUpdate u;
  if (entered) {
    // A drag that starts during the quarter second after the last one takes over: the views are
    // still hidden, and the new timer outdates the End timer.
    t.settled = false;
    if (drag_open(t)) return u;
    t.drag_started = now;
    t.drag_seen = now;
    hide(t, u);
    event(t, u, true);
    start_timer(t, u, SettleKind::DragStart, kDragTick);
    return u;
  }
  // The drag may already have been closed for its length, and its late end then has nothing to do.
  if (!drag_open(t)) return u;
  close_drag(t);
  if (!t.pending_since) {
    t.settled = true;
    event(t, u, false);
    start_timer(t, u, SettleKind::End, kEndTick);
    return u;
  }
  // Waits out what is left of the quiet time, but at least 250 ms. For a size change at 0.1 s, a
  // drag ending at 0.9 s leaves 1200 ms; one ending at 2 s leaves 100, raised to 250.
  const auto rest = std::chrono::duration_cast<milliseconds>(kQuietTime - (now - *t.pending_since));
  start_timer(t, u, SettleKind::SizeChange, std::max(rest, milliseconds(kEndTick)));
  return u;
}

ViewWindowUpdate size_changed(WindowTracker& t, bool changing, TrackerClock::time_point now) {
  ViewWindowUpdate u;
  if (changing) {
    t.settled = false;
    const bool was_pending = t.pending_since.has_value();
    // Each further report restarts the quiet time, while only the first sends an event.
    t.pending_since = now;
    hide(t, u);
    if (!was_pending) event(t, u, true);
    // During a drag the drag's own timer must keep running; it takes up the pending change when
    // the drag closes.
    if (!drag_open(t)) start_timer(t, u, SettleKind::SizeChange, kQuietTime);
    return u;
  }
  const bool was_pending = t.pending_since.has_value();
  t.pending_since.reset();
  // With a drag still open the views stay hidden, and the end of the drag settles the rest.
  if (was_pending && !drag_open(t)) {
    t.settled = true;
    event(t, u, false);
    start_timer(t, u, SettleKind::End, kEndTick);
  }
  return u;
}

ViewWindowUpdate tracker_step(WindowTracker& t, bool in_move_size, TrackerClock::time_point now) {
  ViewWindowUpdate u;
  // Ends come first, so the checks below see only what still goes on. A missing start time counts
  // as now, which makes the drag zero long.
  if (drag_open(t) && (!in_move_size || now - t.drag_started.value_or(now) >= kLongestDrag)) {
    close_drag(t);
    event(t, u, false);
  }
  if (t.pending_since && now - *t.pending_since >= kQuietTime) {
    t.pending_since.reset();
    event(t, u, false);
  }
  if (in_move_size && drag_open(t)) {
    t.drag_seen = now;
    event(t, u, true);
  }
  // The timer that ran last may have been the drag's, so the pending change gets its own;
  // otherwise no timer would end it.
  if ((!drag_open(t) || !in_move_size) && t.pending_since && t.timer_kind != SettleKind::SizeChange) {
    start_timer(t, u, SettleKind::SizeChange, kQuietTime);
  }
  if (!drag_open(t) && !t.pending_since) {
    t.settled = false;
    // Nothing goes on any more, so a timer still in flight must find a different generation.
    t.timer_generation = bump(t.timer_generation);
    t.timer_kind.reset();
    show(t, u);
  }
  return u;
}

// The settled flag covers the short wait after an end, when neither a drag nor a size change is
// open.
bool views_must_stay_hidden(const WindowTracker& t) { return drag_open(t) || t.pending_since || t.settled; }

ViewWindowUpdate deferred_layout_tick(WindowTracker& t, std::uint64_t generation, bool in_move_size,
                                      TrackerClock::time_point now) {
  ViewWindowUpdate u;
  if (generation != t.timer_generation || !t.timer_kind) return u;
  const auto kind = *t.timer_kind;
  switch (kind) {
    case SettleKind::DragStart:
      // refresh_view_windows can close the drag and leave its timer running; there is then nothing
      // to end.
      if (!t.drag_seen) {
        t.timer_kind.reset();
      } else if (now - t.drag_started.value_or(now) >= kLongestDrag) {
        close_drag(t);
        t.timer_kind.reset();
        if (t.pending_since) {
          start_timer(t, u, SettleKind::SizeChange, kQuietTime);
        } else {
          // A drag cut off for its length shows the views at once, without the End wait of an
          // ordinary end.
          t.settled = false;
          show(t, u);
          event(t, u, false);
        }
      } else if (in_move_size) {
        // drag_seen holds the time of the last notice, so ticks at 0.5, 1 and 1.5 s stay silent
        // and the one at 2 s sends.
        if (now - *t.drag_seen >= kDragNotice) {
          t.drag_seen = now;
          event(t, u, true);
        }
        start_timer(t, u, SettleKind::DragStart, kDragTick);
      } else {
        // The window has stopped moving although no end was reported. A pending size change gets
        // the full quiet time here, not the remainder.
        close_drag(t);
        if (t.pending_since) {
          start_timer(t, u, SettleKind::SizeChange, kQuietTime);
        } else {
          t.settled = true;
          event(t, u, false);
          start_timer(t, u, SettleKind::End, kEndTick);
        }
      }
      break;
    case SettleKind::SizeChange:
      t.pending_since.reset();
      t.timer_kind.reset();
      // The size change is over but a drag is still open, so the drag's checks resume and the
      // views stay hidden.
      if (t.drag_seen) {
        start_timer(t, u, SettleKind::DragStart, kDragTick);
      } else {
        t.settled = false;
        show(t, u);
        event(t, u, false);
      }
      break;
    case SettleKind::End:
      t.settled = false;
      t.timer_kind.reset();
      if (!drag_open(t) && !t.pending_since) show(t, u);
      break;
  }
  return u;
}

ViewWindowUpdate refresh_view_windows(WindowTracker& t) {
  ViewWindowUpdate u;
  // Must be read before the state below is cleared, or the page would miss the closing event.
  const bool live = drag_open(t) || t.pending_since || t.settled || t.views_hidden;
  close_drag(t);
  t.pending_since.reset();
  t.settled = false;
  if (live) event(t, u, false);
  show(t, u);
  return u;
}

ScaleChange apply_ui_scale(WindowTracker& t, double scale,
                           std::optional<std::pair<std::uint32_t, std::uint32_t>> physical, bool in_move_size,
                           TrackerClock::time_point now) {
  ScaleChange change;
  if (!std::isfinite(scale) || scale <= 0) return change;
  if (physical && physical->first > 0 && physical->second > 0) {
    const auto logical = [scale](std::uint32_t v) {
      // At scale 2, 801 becomes 400.5 and rounds to 401. The clamp keeps a tiny size from reaching
      // 0 and a huge one within 32 bits.
      const double r = std::round(static_cast<double>(v) / scale);
      return static_cast<std::uint32_t>(std::clamp(r, 1.0, 4294967295.0));
    };
    t.logical_size = std::pair{logical(physical->first), logical(physical->second)};
  }
  // Compares with the last accepted scale, so small drifts add up until they pass the tolerance.
  // The logical size above is updated either way.
  if (t.scale && std::abs(*t.scale - scale) <= 0.0001) return change;
  change.previous = t.scale;
  t.scale = scale;
  change.update = tracker_step(t, in_move_size, now);
  change.changed = true;
  return change;
}

std::string live_resize_script(const std::vector<LiveResizeEvent>& events, double scale, double width, double height) {
  std::string out;
  for (const auto& e : events) {
    // Built by hand: the members go in this order, not in key order.
    const std::string detail = "{\"active\":" + std::string(e.active ? "true" : "false") +
                               ",\"reason\":\"window\",\"seq\":" + std::to_string(e.seq) +
                               ",\"scale\":" + json::to_text(scale) +
                               ",\"width\":" + json::to_text(width) +
                               ",\"height\":" + json::to_text(height) + "}";
    if (!out.empty()) out += "; ";
    out += "window.dispatchEvent(new CustomEvent('qx://preview-live-resize', { detail: " + detail + " }))";
  }
  return out;
}

std::string scale_changed_script(double scale, std::optional<double> previous,
                                 const std::optional<std::string>& display) {
  std::string detail = "{\"scale\":" + json::to_text(scale);
  // Without a previous scale the member is left out; one that is not finite is written as null.
  if (previous) {
    detail += ",\"previousScale\":" +
              (std::isfinite(*previous) ? json::to_text(*previous) : std::string("null"));
  }
  if (display) detail += ",\"display\":" + json::to_text(*display);
  detail += "}";
  return "window.dispatchEvent(new CustomEvent('qx://scale-changed', { detail: " + detail + " }))";
}

}  // namespace corvalith::studio
