/*
 * Starts the push of one destination and records it as running. The target is resolved first; when
 * that fails, the reason is stored under the destination's id and nothing is started. Otherwise
 * old failures are cleared, tasks still closing under the same id are awaited, and a supervisor
 * task is spawned and registered. The caller holds the go-live lock throughout, which the guard
 * parameter stands for.
 */
#include "engine/golive_tasks/start_destination.hpp"

#include "base/log.hpp"
#include "engine/golive/close_stopped.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/push_target.hpp"
#include "golive/push/destination_supervisor.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

// One sentence is kept per id, and a newer one replaces it.
void block(GoLiveState& state, const std::string& id, std::string sentence) {
  state.start_blocked_reasons.update([&](auto& reasons) { reasons[id] = std::move(sentence); });
}

void clear_leftovers(GoLiveState& state, const std::string& id) {
  state.start_blocked_reasons.update([&](auto& reasons) { reasons.erase(id); });
  state.failures.update([&](auto& failures) { failures.erase(id); });
  state.failed_ids.update([&](auto& failed) { failed.erase(id); });
}

// An older entry of the same id is stopped and handed over for closing.
void register_running(GoLiveState& state, const std::string& id, RunningDestination entry) {
  std::optional<RunningDestination> old = state.running.update([&](auto& running) -> std::optional<RunningDestination> {
    // When the id is already there, try_emplace leaves its argument unmoved, which is why the
    // entry can still be moved into the slot below.
    auto [it, inserted] = running.try_emplace(id, std::move(entry));
    if (inserted) return std::nullopt;
    RunningDestination previous = std::move(it->second);
    it->second = std::move(entry);
    return previous;
  });
  if (old) {
    // Done after the map update has ended; the old task gets its stop signal before it is tracked
    // for closing.
    fire_signal(old->stop);
    if (old->task) track_closing_task(*state.closing_tasks, id, std::move(*old->task));
  }
  refresh_peer_signals(state);
}

}  // namespace

async::Task<void> start_destination(EngineRef engine, async::MutexGuard& guard, golive::DestinationConfig d) {
  (void)guard;
  GoLiveState& state = engine->golive();
  if (is_direct_address(d)) {
    // The Studio's own direct outputs are not reachable from here yet: no Studio host sends them.
    const std::string sentence(kDirectNeedsStudio);
    base::log_info(kLog, "Go live: a direct destination can't start dest={} reason={}", d.id, sentence);
    block(state, d.id, sentence);
    co_return;
  }

  auto resolve = resolve_push_target(engine, d);
  auto target = co_await std::move(resolve);
  if (!target) {
    base::log_info(kLog, "Go live: a destination can't start dest={} reason={}", d.id, target.error());
    block(state, d.id, std::move(target.error()));
    co_return;
  }
  // Only reached once a target is found, so an earlier reason stays visible until a start gets
  // this far.
  clear_leftovers(state, d.id);
  auto [status_tx, status_rx] = golive::new_destination_status();
  FeedGroup feed = destination_feed_group(state, d);

  // Both signals begin as false. The supervisor gets the receiving ends, and the running entry
  // keeps the sending ones, through which it is told to stop.
  auto [stop_tx, stop_rx] = async::watch(false);
  auto [peer_tx, peer_rx] = async::watch(false);
  auto close = close_stopped_destinations(state.closing_tasks, d.id);
  // Waits for earlier pushes of this id that are being closed, so the new one doesn't overlap with
  // them.
  co_await std::move(close);

  auto task = spawn_golive_task(engine->executor(), "golive destination " + d.id,
                                golive::destination_supervisor(std::move(*target), feed.hub, std::move(status_tx),
                                                               std::move(stop_rx), std::move(peer_rx)));
  register_running(state, d.id,
                   RunningDestination{feed.name, std::move(stop_tx), std::move(status_rx), std::move(peer_tx),
                                      std::move(task), feed.light});
}

}  // namespace corvalith::engine
