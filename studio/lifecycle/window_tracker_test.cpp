/*
 * Plays moves, size changes and scale changes into the tracker at made-up times and checks the
 * answers. Drive stands in for the main loop: it stores the timers the tracker asks for, fires
 * them in order of time, feeds each answer back in and notes when events, hides and shows came.
 * The remaining tests call the functions directly, for outdated timers, the scale tolerance and
 * the exact text of the page's scripts.
 */
#include "studio/lifecycle/window_tracker.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// Drives the tracker as the main loop would: every timer started fires at its
// time, in order, superseded ones too; the clock is the test's.
struct Drive {
  WindowTracker t;
  // The times in the lists below count from here.
  TrackerClock::time_point zero{};
  struct Timer {
    Ms at;
    std::uint64_t generation;
  };
  // Timers are not removed when a newer one starts, so the tracker itself has to ignore the
  // outdated ones.
  std::vector<Timer> timers;
  struct Seen {
    Ms at;
    LiveResizeEvent event;
  };
  std::vector<Seen> events;
  std::vector<std::pair<Ms, bool>> shown;  // false: hidden at, true: shown at
  int ticks_that_started_timers = 0;

  // Applies one answer at the given time. A timer's delay becomes a due time, which lets run
  // compare timers started at different moments.
  void take(const ViewWindowUpdate& u, Ms now) {
    for (const auto& e : u.events) events.push_back({now, e});
    if (u.hide) shown.emplace_back(now, false);
    if (u.refresh) shown.emplace_back(now, true);
    if (u.timer) timers.push_back({now + u.timer->delay, u.timer->generation});
  }
  // Fires the timers due up to `until`, the window moving while `moving` says so.
  void run(Ms until, const std::function<bool(Ms)>& moving) {
    while (true) {
      // Of timers due at the same time, the one started first comes first.
      auto next = std::min_element(timers.begin(), timers.end(), [](auto& a, auto& b) { return a.at < b.at; });
      if (next == timers.end() || next->at > until) return;
      // Copied out because erasing ends the iterator's use, and take may add a new timer to the
      // same vector.
      const auto timer = *next;
      timers.erase(next);
      // The window is asked at the moment the timer fires, so a drag can end between two ticks of
      // one run.
      take(deferred_layout_tick(t, timer.generation, moving(timer.at), zero + timer.at), timer.at);
    }
  }
  [[nodiscard]] std::vector<bool> actives() const {
    std::vector<bool> out;
    for (const auto& e : events) out.push_back(e.event.active);
    return out;
  }
};

TEST(WindowTrackerTest, ALongDragEndsFifteenSecondsAfterItStarted) {
  Drive d;
  d.take(move_size_changed(d.t, true, d.zero), 0ms);
  d.run(20s, [](Ms) { return true; });  // the drag never lets go
  ASSERT_FALSE(d.events.empty());
  // {active true} about every 2 s, not every half second, with rising numbers.
  const auto& last = d.events.back();
  EXPECT_FALSE(last.event.active);
  EXPECT_GE(last.at, 15s);
  // Ticks come every 500 ms and the one at 15 s already meets the limit.
  EXPECT_LT(last.at, 15500ms);
  std::vector<Ms> trues;
  for (std::size_t i = 0; i < d.events.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(d.events[i].event.seq, d.events[i - 1].event.seq);
    }
    if (d.events[i].event.active) trues.push_back(d.events[i].at);
  }
  // Active events come at 0, 2, 4 and so on up to 14 s, which makes eight; the bounds leave room
  // for one more or less.
  ASSERT_GE(trues.size(), 7u);
  EXPECT_LE(trues.size(), 9u);
  for (std::size_t i = 1; i < trues.size(); ++i) EXPECT_GE(trues[i] - trues[i - 1], 2s);
  // One hide and one show in all, the show together with the closing event because a drag cut off
  // for its length has no End wait.
  EXPECT_EQ(d.shown, (std::vector<std::pair<Ms, bool>>{{0ms, false}, {last.at, true}}));
}

TEST(WindowTrackerTest, AMaximizeShowsTheViewsTwoSecondsLater) {
  Drive d;
  // The finish is not reported here, so it is the quiet timer that ends the change at 2 s.
  d.take(size_changed(d.t, true, d.zero), 0ms);
  d.run(5s, [](Ms) { return false; });
  EXPECT_EQ(d.actives(), (std::vector<bool>{true, false}));
  EXPECT_EQ(d.shown, (std::vector<std::pair<Ms, bool>>{{0ms, false}, {2s, true}}));
}

TEST(WindowTrackerTest, ADragEndingWhileAMaximizeIsPendingWaitsForItsQuiet) {
  Drive d;
  d.take(move_size_changed(d.t, true, d.zero), 0ms);
  d.take(size_changed(d.t, true, d.zero + 100ms), 100ms);
  // The tick at 1 s is the first to find the window still. The pending change then gets a fresh 2
  // s, so the views return at 3 s, past the 2.1 s at which its own quiet would end.
  d.run(5s, [](Ms at) { return at < 1s; });
  ASSERT_FALSE(d.shown.empty());
  EXPECT_TRUE(d.shown.back().second);
  EXPECT_GE(d.shown.back().first, 2100ms);
}

TEST(WindowTrackerTest, AnEndedDragSettlesAfterAQuarterSecond) {
  Drive d;
  d.take(move_size_changed(d.t, true, d.zero), 0ms);
  d.take(move_size_changed(d.t, false, d.zero + 300ms), 300ms);
  // The drag is closed and no size change is pending; the settled flag alone keeps the views
  // hidden.
  EXPECT_TRUE(views_must_stay_hidden(d.t));
  d.run(5s, [](Ms) { return false; });
  EXPECT_EQ(d.actives(), (std::vector<bool>{true, false}));
  // 300 ms plus the quarter second. The drag's first timer also fires, at 500 ms, but is outdated
  // by then.
  EXPECT_EQ(d.shown.back(), (std::pair<Ms, bool>{550ms, true}));
  EXPECT_FALSE(views_must_stay_hidden(d.t));
}

TEST(WindowTrackerTest, OnlyTheNewestTimerCounts) {
  WindowTracker t;
  const auto first = move_size_changed(t, true, {});
  const auto second = move_size_changed(t, false, TrackerClock::time_point{} + 100ms);
  ASSERT_TRUE(first.timer && second.timer);
  // The end of the drag started a newer timer, so the first one's generation no longer matches.
  const auto stale = deferred_layout_tick(t, first.timer->generation, false, TrackerClock::time_point{} + 1s);
  EXPECT_TRUE(stale.events.empty());
  EXPECT_FALSE(stale.timer);
  EXPECT_FALSE(stale.refresh);
  // At the largest generation the next timer keeps it.
  t.timer_generation = std::numeric_limits<std::uint64_t>::max();
  t.timer_kind = SettleKind::DragStart;
  // An open drag needs drag_seen, and its length is measured from drag_started. One second is
  // below both the notice gap and the limit, so the tick only starts the next timer.
  t.drag_seen = t.drag_started = TrackerClock::time_point{};
  const auto next = deferred_layout_tick(t, t.timer_generation, true, TrackerClock::time_point{} + 1s);
  ASSERT_TRUE(next.timer);
  EXPECT_EQ(next.timer->generation, std::numeric_limits<std::uint64_t>::max());
}

TEST(WindowTrackerTest, ScaleChangesAboveTheToleranceOnly) {
  WindowTracker t;
  EXPECT_FALSE(apply_ui_scale(t, 0, std::nullopt, false, {}).changed);
  EXPECT_TRUE(apply_ui_scale(t, 1.25, std::nullopt, false, {}).changed);
  // The difference of 0.00004 is within the tolerance of 0.0001, so this scale is not stored, and
  // the next change reports 1.25 as the previous one.
  EXPECT_FALSE(apply_ui_scale(t, 1.25004, std::nullopt, false, {}).changed);
  const auto change = apply_ui_scale(t, 2, std::pair{1U, 801U}, false, {});
  EXPECT_TRUE(change.changed);
  EXPECT_EQ(change.previous, 1.25);
  EXPECT_EQ(t.logical_size, (std::pair{1U, 401U}));  // 0.5 is 1, 400.5 rounds away from zero
  EXPECT_EQ(scale_changed_script(1.5, 1.25, std::nullopt),
            "window.dispatchEvent(new CustomEvent('qx://scale-changed', { detail: "
            "{\"scale\":1.5,\"previousScale\":1.25} }))");
}

TEST(WindowTrackerTest, ThePageEventListsItsMembersInOrder) {
  // Whole numbers are written with ".0", and the separator stands only between events, not after
  // the last.
  EXPECT_EQ(live_resize_script({{true, 3}, {false, 4}}, 2, 620, 400),
            "window.dispatchEvent(new CustomEvent('qx://preview-live-resize', { detail: "
            "{\"active\":true,\"reason\":\"window\",\"seq\":3,\"scale\":2.0,\"width\":620.0,\"height\":400.0} })); "
            "window.dispatchEvent(new CustomEvent('qx://preview-live-resize', { detail: "
            "{\"active\":false,\"reason\":\"window\",\"seq\":4,\"scale\":2.0,\"width\":620.0,\"height\":400.0} }))");
  EXPECT_EQ(live_resize_script({}, 1, 1, 1), "");
}

}  // namespace
}  // namespace corvalith::studio
