/*
 * Compares every hub's stream state with what the last pass saw, and reconciles the destinations
 * when something started, stopped or began again. A pass without changes goes to sleep until a hub
 * changes, the go-live state signals, or, while a stream is live, the one-second timer fires and
 * the supervision rules run. What was seen is stored before a reconcile is awaited, so changes
 * made during it are found by the next pass. The hubs' live states, their generations and the
 * Studio outputs flag are all that is carried from pass to pass.
 */
#include "engine/golive_tasks/loop/main_loop.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/first_of.hpp"
#include "base/log.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/golive_tasks/loop/platform_rule_monitors.hpp"
#include "engine/golive_tasks/loop/supervision_rules.hpp"
#include "engine/golive_tasks/reach/lighter_route_rule.hpp"
#include "engine/golive_tasks/reach/upload_protection_rule.hpp"
#include "engine/studio_host/outputs/studio_stream_cap.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

using StateReceiver = async::WatchReceiver<golive::StreamState>;

// What a pass remembers of a hub; it is kept by name, so it can still be compared after the hub
// itself is gone.
struct Seen {
  bool vertical = false;
  bool live = false;
};

// index is the receiver's place in the list, which is also the hub's place in `names`; closed
// means the hub went away.
struct HubChange {
  std::size_t index = 0;
  bool closed = false;
};

async::Task<HubChange> one_change(StateReceiver& rx, std::size_t index) {
  auto got = co_await rx.changed();
  co_return HubChange{index, !got};
}

// The first of the receivers to change; never with none.
async::Task<HubChange> any_change(std::vector<StateReceiver>& rx, std::size_t from) {
  if (rx.empty()) {
    co_await wait_forever();
    co_return HubChange{};
  }
  // Each call races its own receiver against the rest of the list: with three hubs that is 0
  // against (1 against 2). The last one has no rest and is awaited alone, which ends the
  // recursion.
  if (from + 1 == rx.size()) {
    auto last = one_change(rx[from], from);
    co_return co_await std::move(last);
  }
  auto first = one_change(rx[from], from);
  auto rest = any_change(rx, from + 1);
  auto got = co_await async::first_of(std::move(first), std::move(rest));
  co_return got.index() == 0 ? std::get<0>(got) : std::get<1>(got);
}

// While nothing is live the timer never finishes, so the race it takes part in is decided by the
// other side alone.
async::Task<void> tick_timer(bool enabled) {
  if (!enabled) co_await wait_forever();
  co_await async::sleep_for(kMainLoopTick);
}

// `count` marks the start of a new stream. The counter stops at its maximum instead of wrapping to
// zero, so it never goes down.
void set_stream_watch(Engine& engine, bool live, bool count) {
  GoLiveState& state = engine.golive();
  state.stream_watch.modify([&](StreamWatch& w) {
    if (count && w.started < std::numeric_limits<std::uint64_t>::max()) ++w.started;
    w.live = live;
  });
  engine.live_flag().set(live);
}

void take_incoming_rate(GoLiveState& state) {
  std::uint32_t best = 0;
  for (const auto& h : list_hubs(state)) {
    if (h.vertical || h.name == kLightHub) continue;
    best = std::max(best, golive::hub_stream_stats(*h.hub).kbps);
  }
  // The rate is the highest of the hubs left, so 6000 and 4500 give 6000. With nothing measured
  // the last stored rate stays; zero isn't written over it.
  if (best > 0) state.main_incoming_kbps.store(best);
}

// The rules run one after the other, each awaited before the next. Publishing comes last, so the
// frame shows what they decided in this same tick.
async::Task<void> tick(EngineRef engine) {
  take_incoming_rate(engine->golive());
  auto failed = check_failed_destinations(engine);
  co_await std::move(failed);
  auto standbys = supervise_standby_backups(engine);
  co_await std::move(standbys);
  auto routes = supervise_lighter_routes(engine);
  co_await std::move(routes);
  auto protection = run_upload_protection(engine);
  co_await std::move(protection);
  update_platform_rule_monitors(*engine);
  publish_golive_status(*engine);
}

}  // namespace

async::Task<void> golive_main_loop(EngineRef engine) {
  GoLiveState& state = engine->golive();
  std::map<std::string, Seen> previous;
  std::map<std::string, std::uint64_t> generations;
  bool previous_outputs = false;

  for (;;) {
    auto hubs = list_hubs(state);
    std::vector<std::string> names;
    std::vector<StateReceiver> receivers;
    std::map<std::string, Seen> snapshot;
    std::map<std::string, std::uint64_t> new_generations;
    for (const auto& h : hubs) {
      names.push_back(h.name);
      receivers.push_back(h.hub->stream_state());
    }
    // The Studio switching its outputs on or off counts as a change even when no hub's state
    // moved.
    const bool outputs = state.studio_outputs_on.load();
    bool changes = outputs != previous_outputs;
    bool began_again = false;
    bool was_live = false, main_was_live = false, vertical_was_live = false;
    for (const auto& [name, s] : previous) {
      was_live |= s.live;
      main_was_live |= s.live && !s.vertical;
      vertical_was_live |= s.live && s.vertical;
    }
    for (std::size_t i = 0; i < receivers.size(); ++i) {
      const golive::StreamState now = receivers[i].get();
      const std::string& name = names[i];
      auto before = previous.find(name);
      if (before == previous.end()) {
        // A hub seen for the first time matters when it is already active; an idle newcomer is
        // just remembered.
        changes |= now.active;
      } else {
        changes |= before->second.live != now.active;
        // Live before and live now can still be two streams. If main was live with generation 4
        // and is live with 5, one ended and another began between two passes, which the live flags
        // alone would miss.
        if (before->second.live && now.active) {
          auto gen = generations.find(name);
          if (gen == generations.end() || gen->second != now.generation) changes = true;
          if (name == kMainHub && gen != generations.end() && gen->second != now.generation) began_again = true;
        }
      }
      snapshot[name] = Seen{hubs[i].vertical, now.active};
      new_generations[name] = now.generation;
    }
    hubs.clear();  // the wait holds receivers only: a hub dropped from the registry closes them
    generations = std::move(new_generations);
    // The loop above goes through the hubs that exist now, so a live hub that was dropped from the
    // registry has to be looked for from the other side.
    for (const auto& [name, s] : previous) {
      if (s.live && !snapshot.contains(name)) changes = true;
    }

    if (changes) {
      bool main_live = false, vertical_live = false;
      for (const auto& [name, s] : snapshot) {
        main_live |= s.live && !s.vertical;
        vertical_live |= s.live && s.vertical;
      }
      // True when the first picture goes live. A vertical stream that joins a running main one
      // isn't a beginning.
      const bool began = (main_live || vertical_live) && !was_live;
      const auto config = golive_config_clone(state);
      if (main_live != main_was_live) {
        base::log_info(kLog, "Go live: the stream changed live={}", main_live);
        // The failures of this canvas are forgotten before the reconcile further down, so it
        // doesn't start the new stream with the last one's.
        if (main_live) forget_canvas_failures(state, config, golive::DestinationCanvas::Main);
        // A start is counted just when the watch doesn't already say live, so the same stream
        // isn't counted twice.
        set_stream_watch(*engine, main_live, main_live && !state.stream_watch.get().live);
      } else if (main_was_live && main_live && began_again) {
        base::log_info(kLog, "Go live: the stream ended and began again");
        forget_canvas_failures(state, config, golive::DestinationCanvas::Main);
        set_stream_watch(*engine, true, true);
      }
      if (vertical_live != vertical_was_live) {
        base::log_info(kLog, "Go live: the vertical stream changed live={}", vertical_live);
        if (vertical_live) forget_canvas_failures(state, config, golive::DestinationCanvas::Vertical);
      }
      if (was_live && !main_live && !vertical_live) {
        auto guard = co_await state.golive_lock.lock();
        // Waiting for the lock takes time in which a new stream may have begun. The hubs are asked
        // again under the lock, and the state of the ended stream is cleared just when none is
        // live.
        const bool reset = !any_hub_live(state);
        if (reset) {
          state.studio_outputs_on.store(false);
          state.live.store(false);
          forget_stream_cap(state);
          state.blocked_standbys.set({});
        }
        previous = std::move(snapshot);
        // Read again because the reset may have just switched the flag off; with the older value
        // the next pass would take that for a change and reconcile once more.
        previous_outputs = state.studio_outputs_on.load();
        auto reconcile = golive_reconcile(engine, guard);
        co_await std::move(reconcile);
        if (reset) notify_state_changed(*engine);
      } else {
        previous = std::move(snapshot);
        previous_outputs = outputs;
        auto reconcile = restart_golive_reconcile(engine);
        co_await std::move(reconcile);
        if (began) notify_state_changed(*engine);
      }
      // Looks at the hubs again before sleeping, as they may have moved during the reconcile.
      continue;
    }
    previous = std::move(snapshot);
    previous_outputs = outputs;
    refresh_peer_signals(state);

    auto notified = state.changed.wait();
    auto hub_change = any_change(receivers, 0);
    auto woken = async::first_of(std::move(notified), std::move(hub_change));
    // was_live describes the last pass, but this point is reached only when nothing changed, so it
    // holds for now too.
    auto timer = tick_timer(was_live);
    auto race = async::first_of(std::move(woken), std::move(timer));
    auto got = co_await std::move(race);
    if (got.index() == 1) {
      auto rules = tick(engine);
      co_await std::move(rules);
      continue;
    }
    const auto& which = std::get<0>(got);
    if (which.index() == 1) {
      const HubChange change = std::get<1>(which);
      // Just the loss of the main hub ends the loop. When another hub closes, the next pass lists
      // the hubs afresh and goes on without it.
      if (change.closed && change.index < names.size() && names[change.index] == kMainHub) co_return;
    }
  }
}

}  // namespace corvalith::engine
