/*
 * Compares the destinations running now with what the settings, the encode plan, the holds and the
 * live streams call for, and closes the gap in a fixed order. Unwanted destinations stop first,
 * the plan is applied to the encode groups, whatever that moved stops too, leftover state is
 * cleared, and only then do the wanted ones start. Entries taken out of `state.running` collect in
 * a local list that `close_entries` signals and waits for. The set of ids running near the
 * beginning decides who counts as joining late, and is compared at the end with what runs then to
 * write the log.
 */
#include "engine/golive_tasks/loop/golive_reconcile.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/bus/state_changes.hpp"
#include "engine/golive/close_stopped.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive_tasks/loop/cutter_supervision.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/golive_tasks/loop/live_join.hpp"
#include "engine/golive_tasks/loop/standby_admission.hpp"
#include "engine/golive_tasks/loop/standby_join.hpp"
#include "engine/golive_tasks/loop/start_destination.hpp"
#include "engine/golive_tasks/reach/stream_cap.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/outputs/lighter_stream_start.hpp"
#include "engine/studio_host/outputs/studio_vertical_stream.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;

// Taken once per run, after the retired groups have stopped, so that later decisions share one
// picture even if a stream comes or goes during a wait.
struct Streams {
  bool main = false;
  bool vertical = false;
  bool light = false;
};

// Whether the stream of the destination's own canvas is live, for a
// destination fed by an outside encoder (no Studio encode groups).
bool canvas_stream_live(const DestinationConfig& d, const Streams& live) {
  // A vertical destination depends on the vertical stream alone. The others accept the main
  // stream, and the lighter one only if they are set to use it: with just the lighter stream live,
  // a destination that doesn't use it gets false.
  if (d.canvas == DestinationCanvas::Vertical) return live.vertical;
  return live.main || (uses_light_stream(d) && live.light);
}

// A destination starting now joins a stream already on air: its picture was
// live when the run began and something was sending. The first run of a
// stream starts every destination unasked, since at that point they all join.
bool joins_stream_on_air(const DestinationConfig& d, const Streams& live, const std::set<std::string>& before) {
  if (before.empty()) return false;
  if (d.canvas == DestinationCanvas::Vertical) return live.vertical;
  // The lighter stream counts here for every destination that isn't vertical, whether or not it
  // uses that stream, unlike in `canvas_stream_live`.
  return live.main || live.light;
}

using Stopped = std::vector<std::pair<std::string, RunningDestination>>;

// Fires each stop, hands each task over, then closes them in the order taken out.
async::Task<void> close_entries(GoLiveState& state, Stopped& stopped) {
  std::vector<std::string> ids;
  for (auto& [id, entry] : stopped) {
    // All stops are fired before the first wait below, so several destinations wind down side by
    // side instead of the last one hearing of it only after the others have closed.
    fire_signal(entry.stop);
    // The task has to be in `closing_tasks` before the entry is dropped: the close below looks for
    // it by id, and `golive_shutdown` collects from there whatever is still closing.
    if (entry.task) track_closing_task(*state.closing_tasks, id, std::move(*entry.task));
    ids.push_back(id);
  }
  // Leaves the list empty for the caller, which fills it again in its second pass.
  stopped.clear();
  for (const auto& id : ids) {
    auto close = close_stopped_destinations(state.closing_tasks, id);
    co_await std::move(close);
  }
}

}  // namespace

async::Task<void> golive_reconcile(EngineRef engine, async::MutexGuard& guard) {
  GoLiveState& state = engine->golive();
  // Waited for before the snapshots below are taken, so they show the state after these groups
  // have stopped.
  auto retiring = stop_retired_switch_groups(*engine);
  co_await std::move(retiring);
  const std::set<std::string> before = state.running.read([](const auto& running) {
    std::set<std::string> ids;
    for (const auto& [id, r] : running) ids.insert(id);
    return ids;
  });
  const Streams live{hub_is_live(*get_or_create_hub(state, std::string(kMainHub), false)),
                     hub_is_live(*get_or_create_hub(state, std::string(kVerticalHub), true)),
                     hub_is_live(*get_or_create_hub(state, std::string(kLightHub), false))};
  const auto config = golive_config_clone(state);
  const bool studio_on = state.studio_outputs_on.load();
  // While the Studio streams for go-live, its encode groups follow the plan.
  std::optional<golive::EncodePlan> plan;
  if (studio_on) {
    auto refreshing = refresh_studio_output_info(*engine);
    (void)co_await std::move(refreshing);
    // A refused backup is held back before the plan, so the plan leaves it out.
    if (golive_session_active(state)) admit_standby_backups(*engine, config);
    plan = plan_for_current_state(*engine);
  }
  // True only with the Studio's outputs on, which is also the only case where `plan` is set. The
  // `*plan` under this flag relies on that.
  const bool session_active = studio_on && golive_session_active(state);
  const bool groups_live = state.live_groups.read([](const auto& groups) { return !groups.empty(); });
  std::set<std::string> planned_groups;
  if (plan) {
    for (const auto& [id, p] : plan->destinations) planned_groups.insert(p.group_id);
  }
  const auto standbys = state.failover.read([](const Failover& f) { return f.standbys; });
  const auto blocked = state.blocked_standbys.get();
  const auto paused = state.paused.get();
  // A destination in the middle of a quality switch is the switch's to move.
  const auto switching = switching_destinations(state);
  auto on = [&](const DestinationConfig& d) { return destination_is_enabled(config, standbys, d); };

  // First pass: what runs but shouldn't, or runs from the wrong stream.
  Stopped stopped;
  // The feeds are worked out from copies before the update below, so that
  // `destination_feed_group`, which takes the state itself, isn't called from inside the callback
  // on `running`.
  std::vector<std::pair<std::string, DestinationConfig>> running_configs;
  state.running.read([&](const auto& running) {
    for (const auto& [id, r] : running) {
      if (const DestinationConfig* d = find_destination(config, id)) running_configs.emplace_back(id, *d);
    }
    return 0;
  });
  std::map<std::string, FeedGroup> feeds;
  for (const auto& [id, d] : running_configs) {
    feeds.emplace(id, destination_feed_group(state, d, plan ? &*plan : nullptr));
  }
  state.running.update([&](auto& running) {
    for (auto it = running.begin(); it != running.end();) {
      const DestinationConfig* d = find_destination(config, it->first);
      bool keep = switching.contains(it->first);
      if (!keep && d && on(*d) && !blocked.contains(d->id) && !paused.contains(d->id)) {
        // `at` relies on the loop above having filled in a feed for each running id that has a
        // configuration; nothing is awaited in between.
        const FeedGroup& feed = feeds.at(it->first);
        // Name and light flag must both match what the entry was started with: one running from
        // group "a" whose feed is now "b" stops here and can start again further down. With no
        // active session, leftover encode groups alone are enough to stop it.
        keep = feed.name == it->second.group && feed.light == it->second.light &&
               (session_active ? planned_groups.contains(feed.name)
                               : !groups_live && (hub_is_live(*feed.hub) || canvas_stream_live(*d, live)));
      }
      if (keep) {
        ++it;
      } else {
        // The entry is moved out before it is erased, so its stop signal and task live on in
        // `stopped`. `erase` returns the next position, which is why this branch doesn't advance.
        stopped.emplace_back(it->first, std::move(it->second));
        it = running.erase(it);
      }
    }
  });
  auto close_unwanted = close_entries(state, stopped);
  co_await std::move(close_unwanted);

  if (session_active) {
    auto applying = apply_plan_live(*engine, *plan);
    // A true result means planning afresh from the state as it now is and applying once more. The
    // second result is ignored, so there is never a third round.
    if (co_await std::move(applying)) {
      plan = plan_for_current_state(*engine);
      auto again = apply_plan_live(*engine, *plan);
      (void)co_await std::move(again);
    }
  }
  const auto groups_now = live_group_names(state);

  // Wanted: on, not held back, and its stream is there.
  std::vector<DestinationConfig> wanted;
  std::map<std::string, FeedGroup> wanted_feeds;
  for (const auto& d : config.destinations) {
    // Pauses are left out of this test on purpose: a paused destination stays wanted, which keeps
    // its pause from being erased below, and the start pass skips it.
    if (!on(d) || blocked.contains(d.id)) continue;
    FeedGroup feed = destination_feed_group(state, d, plan ? &*plan : nullptr);
    // A group that exists is enough while the Studio is on, even if its hub has no picture yet.
    // The canvas streams count only without the Studio and without encode groups.
    if (hub_is_live(*feed.hub) || (studio_on && groups_now.contains(feed.name)) ||
        (!studio_on && !groups_live && canvas_stream_live(d, live))) {
      wanted.push_back(d);
      wanted_feeds.emplace(d.id, std::move(feed));
    }
  }
  std::set<std::string> wanted_ids;
  for (const auto& d : wanted) wanted_ids.insert(d.id);
  // The plan applied may have moved a destination to another group: it starts
  // over there. A switch may have begun while the groups changed.
  const auto switching_now = switching_destinations(state);
  state.running.update([&](auto& running) {
    for (auto it = running.begin(); it != running.end();) {
      const auto feed = wanted_feeds.find(it->first);
      const bool moved = feed != wanted_feeds.end() && !switching_now.contains(it->first) &&
                         (feed->second.name != it->second.group || feed->second.light != it->second.light);
      // A switch in progress exempts a destination only from the moved test. One that is no longer
      // wanted stops here even in the middle of a switch.
      if (wanted_ids.contains(it->first) && !moved) {
        ++it;
      } else {
        stopped.emplace_back(it->first, std::move(it->second));
        it = running.erase(it);
      }
    }
  });
  auto close_rest = close_entries(state, stopped);
  co_await std::move(close_rest);

  const bool anything_live = studio_on || any_hub_live(state);
  // A block lasts only while something is live and the destination still exists and is switched
  // on. The reasons are cleaned after it, since they are kept for blocked destinations as well as
  // wanted ones.
  state.blocked_standbys.update([&](auto& ids) {
    std::erase_if(ids, [&](const std::string& id) {
      const DestinationConfig* d = find_destination(config, id);
      return !anything_live || !d || !on(*d);
    });
  });
  const auto still_blocked = state.blocked_standbys.get();
  state.start_blocked_reasons.update([&](auto& reasons) {
    std::erase_if(reasons,
                  [&](const auto& r) { return !wanted_ids.contains(r.first) && !still_blocked.contains(r.first); });
  });
  state.paused.update(
      [&](auto& held) { std::erase_if(held, [&](const auto& p) { return !wanted_ids.contains(p.first); }); });

  // The session ends with its last stream.
  if (!any_hub_live(state) && !studio_on) {
    // A Studio that is on but has no live hub yet doesn't count as the end. Emptying the live
    // groups also matters to the next run, whose first pass would otherwise stop everything not
    // switching while no session is active.
    state.record_open.exchange(false);
    state.protection.update([](golive::UploadProtection& p) { golive::reset_protection(p); });
    state.failover.set({});
    state.live.store(false);
    state.live_groups.set({});
    state.route_tracker.update([](golive::RouteWatch& t) { golive::reset_route_watch(t); });
  }

  if (!wanted.empty()) {
    auto capping = refresh_stream_cap(engine, guard);
    co_await std::move(capping);
  }
  // The Studio stopping its stream ends the start pass: what is left waits for the next session.
  const SignalCell session = current_session_cell(state);
  // Asked again before each start, because the signal can fire while an earlier start is awaited.
  // It also skips the follow-up work after the loop.
  const auto stopping = [&] { return studio_on && session.get(); };
  for (const auto& d : wanted) {
    if (stopping()) break;
    // Read afresh for each destination, since the set can change during the waits between starts.
    const bool running = state.running.read([&](const auto& r) { return r.contains(d.id); });
    if (switching_now.contains(d.id) || running || paused.contains(d.id)) continue;
    // A backup whose primary is switched on is always put to the standby check, even in a stream's
    // first run. If its primary is off it is treated like any other destination, and asked only
    // when it joins a stream on air.
    if (const auto* primary = primary_of_backup(config, d.id); primary && primary->enabled) {
      if (!standby_may_join(*engine, config, d)) continue;
    } else if (joins_stream_on_air(d, live, before) && !destination_may_join(*engine, config, d)) {
      continue;
    }
    auto start = start_destination(engine, guard, d, plan ? &*plan : nullptr);
    co_await std::move(start);
  }
  if (!stopping()) {
    auto cutter = supervise_vertical_cutter(engine);
    co_await std::move(cutter);
    // The session is asked about again instead of trusting `session_active`, which dates from
    // before the stops and starts. The plan is rebuilt for the same reason.
    if (studio_on && golive_session_active(state)) {
      plan = plan_for_current_state(*engine);
      auto applying = apply_plan_live(*engine, *plan);
      (void)co_await std::move(applying);
    }
    // Without a session the Studio's vertical and lighter streams follow its main one.
    if (!golive_session_active(state)) {
      auto vertical = sync_vertical_stream(*engine);
      (void)co_await std::move(vertical);
      // Uses a fresh copy of the settings, not the one from the beginning of the run, so changes
      // saved during the waits count.
      auto lighter = start_lighter_stream(*engine, golive_config_clone(state));
      (void)co_await std::move(lighter);
    }
    auto capping = refresh_stream_cap(engine, guard);
    co_await std::move(capping);
  }

  refresh_peer_signals(state);
  // Only ids are compared, so a destination that moved from one group to another and was restarted
  // within this run is in both sets and logs nothing.
  const std::set<std::string> after = state.running.read([](const auto& running) {
    std::set<std::string> ids;
    for (const auto& [id, r] : running) ids.insert(id);
    return ids;
  });
  // Labels are added or overwritten but not removed, so a destination deleted from the settings
  // can still be logged under its last label. Without one, the id is used.
  const auto labels = state.platform_labels.update([&](auto& labels) {
    for (const auto& d : config.destinations) labels[d.id] = destination_platform_label(d);
    return labels;
  });
  bool changed = false;
  auto log_event = [&](const std::string& id, bool now_on) {
    auto it = labels.find(id);
    record_golive_log(state, id, it == labels.end() ? id : it->second, now_on);
    changed = true;
  };
  for (const auto& id : after) {
    if (!before.contains(id)) log_event(id, true);
  }
  for (const auto& id : before) {
    if (!after.contains(id)) log_event(id, false);
  }
  publish_golive_status(*engine);
  // The status frame goes out on every completed run, but this notice only when a destination went
  // on or off.
  if (changed) notify_state_changed(*engine);
}

async::Task<void> restart_golive_reconcile(EngineRef engine) {
  auto guard = co_await engine->golive().golive_lock.lock();
  auto reconcile = golive_reconcile(engine, guard);
  co_await std::move(reconcile);
}

async::Task<void> set_golive_outputs(EngineRef engine, bool on) {
  auto guard = co_await engine->golive().golive_lock.lock();
  engine->golive().studio_outputs_on.store(on);
  if (on) engine->golive().changed.raise();
  auto reconcile = golive_reconcile(engine, guard);
  co_await std::move(reconcile);
}

}  // namespace corvalith::engine
