/*
 * Starts a destination along one of two paths. An address the Studio sends directly has its output
 * opened there, and a watch task follows it; any other has its push target resolved and gets a
 * supervisor task reading from its feed group's hub. Both paths wait for earlier closing tasks of
 * the same id and end with an entry in `running`, which holds the stop signal, the status reader
 * and the task. A start that fails leaves a sentence in start_blocked_reasons instead.
 */
#include "engine/golive_tasks/loop/start_destination.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "engine/golive/close_stopped.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/direct_output_watch.hpp"
#include "engine/golive_tasks/reach/push_target.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/push/destination_supervisor.hpp"
#include "store/secrets/secret_store.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

void block(GoLiveState& state, const std::string& id, std::string sentence) {
  state.start_blocked_reasons.update([&](auto& reasons) { reasons[id] = std::move(sentence); });
}

// Removes the earlier refusal and failure records of an id whose start is going ahead, so they
// don't stand beside its new status.
void clear_leftovers(GoLiveState& state, const std::string& id) {
  state.start_blocked_reasons.update([&](auto& reasons) { reasons.erase(id); });
  state.failures.update([&](auto& failures) { failures.erase(id); });
  state.failed_ids.update([&](auto& failed) { failed.erase(id); });
}

// An older entry of the same id is stopped and handed over for closing.
void register_running(GoLiveState& state, const std::string& id, RunningDestination entry) {
  std::optional<RunningDestination> old = state.running.update([&](auto& running) -> std::optional<RunningDestination> {
    // try_emplace doesn't move from `entry` when the id is already present, which is why `entry`
    // can still be moved in two lines further down.
    auto [it, inserted] = running.try_emplace(id, std::move(entry));
    if (inserted) return std::nullopt;
    RunningDestination previous = std::move(it->second);
    it->second = std::move(entry);
    return previous;
  });
  // The old entry is handled after the map update has returned. Its task isn't awaited here: it is
  // told to stop and passed to closing_tasks, where close_stopped_destinations can wait for it.
  if (old) {
    fire_signal(old->stop);
    if (old->task) track_closing_task(*state.closing_tasks, id, std::move(*old->task));
  }
  refresh_peer_signals(state);
}

// A WHIP destination on the main picture whose options ask for simulcast layers.
bool is_whip_destination(const golive::GoLiveConfig& config, const golive::DestinationConfig& d) {
  if (!d.url || d.canvas != golive::DestinationCanvas::Main) return false;
  if (golive::direct_kind_of(*d.url) != golive::DirectKind::Whip) return false;
  // Looked up with find because the config is const; a destination without advanced options has no
  // simulcast.
  auto it = config.advanced.per.find(d.id);
  return it != config.advanced.per.end() && it->second.simulcast;
}

std::string direct_refusal(const std::string& error) {
  // Depends on the wording of the Studio's error: an empty one or one containing "isn't streaming"
  // becomes the general hint, while "port in use" would read "Couldn't start: port in use".
  if (error.empty() || error.find("isn't streaming") != std::string::npos) return std::string(kDirectNeedsStudio);
  return "Couldn't start: " + error;
}

// The Studio sends it; a watch carries the Studio's figures into the destination's status.
async::Task<void> start_direct_destination(EngineRef engine, golive::DestinationConfig d) {
  GoLiveState& state = engine->golive();
  std::string key;
  // The outer check is for a failed read, the inner one for a key that isn't stored. In both cases
  // `key` stays empty and the output is still tried.
  if (auto stored = engine->secrets().get(std::string(kDestinationKeyPrefix) + d.id); stored && *stored) {
    key = std::move(**stored);
  }
  const bool simulcast = is_whip_destination(golive_config_clone(state), d);

  // An earlier watch of this id closes its output before the new one opens: its
  // close names the id and would take the new output with it.
  auto old = take_running(state, d.id);
  if (old) {
    fire_signal(old->stop);
    if (old->task) track_closing_task(*state.closing_tasks, d.id, std::move(*old->task));
    old.reset();
    refresh_peer_signals(state);
  }
  auto close = close_stopped_destinations(state.closing_tasks, d.id);
  co_await std::move(close);

  std::optional<std::string> error;  // empty: no Studio host
  std::shared_ptr<studio::StudioHost> host = studio_host_if_present(*engine);
  if (host) {
    auto opening = host->open_direct_output(d.id, *d.url, std::move(key), simulcast);
    auto opened = co_await std::move(opening);
    if (!opened) error = std::move(opened.error());
  } else {
    error = std::string();
  }
  // `error` has three states: no value when the output opened, an empty string without a host, and
  // otherwise the host's own text. Testing for a value rather than for text is what catches the
  // missing host.
  if (error) {
    std::string sentence = direct_refusal(*error);
    base::log_info(kLog, "Go live: a direct destination can't start dest={} reason={}", d.id, sentence);
    block(state, d.id, std::move(sentence));
    co_return;
  }
  // Reached only once the output is open, so a refused start keeps its older failure records.
  clear_leftovers(state, d.id);
  auto [status_tx, status_rx] = golive::new_destination_status();
  // Set before the entry is registered, so whoever reads its status finds it connecting from the
  // start.
  status_tx.modify([](golive::DestinationStatus& s) { s.state = golive::destination_state::Connecting{}; });
  auto [stop_tx, stop_rx] = async::watch(false);
  auto [peer_tx, peer_rx] = async::watch(false);
  // Serves as an identity: the pointer is compared, not the value. Entry and watch task share it,
  // which tells this start apart from a later one with the same id.
  auto mark = std::make_shared<const bool>(true);
  // Registered before the watch runs: a watch that ends at once finds its entry to take out.
  register_running(state, d.id,
                   RunningDestination{std::string(kMainHub), std::move(stop_tx), std::move(status_rx),
                                      std::move(peer_tx), std::nullopt, false, mark});
  auto task = spawn_golive_task(
      engine->executor(), "golive direct output " + d.id,
      golive_stats_task(engine, d.id, std::move(stop_rx), std::move(host), std::move(status_tx), mark));
  state.running.update([&](auto& running) {
    auto it = running.find(d.id);
    // By now the watch may have ended and removed its entry, or another start may have replaced
    // it. Comparing the mark keeps this task from being attached to an entry that isn't its own.
    if (it != running.end() && it->second.direct_watch == mark) it->second.task = std::move(task);
  });
}

}  // namespace

// The guard parameter isn't used; it makes the caller show that it holds a lock. `d` is taken by
// value so that it lives across the suspensions.
async::Task<void> start_destination(EngineRef engine, async::MutexGuard& guard, golive::DestinationConfig d,
                                    const golive::EncodePlan* plan) {
  (void)guard;
  GoLiveState& state = engine->golive();
  if (is_direct_address(d)) {
    auto direct = start_direct_destination(std::move(engine), std::move(d));
    co_await std::move(direct);
    co_return;
  }

  auto resolve = resolve_push_target(engine, d);
  auto target = co_await std::move(resolve);
  if (!target) {
    base::log_info(kLog, "Go live: a destination can't start dest={} reason={}", d.id, target.error());
    block(state, d.id, std::move(target.error()));
    co_return;
  }
  // Worked out before `engine` is moved into the launch. `plan` may be null here, as it is by
  // default.
  FeedGroup feed = destination_feed_group(state, d, plan);
  auto launching = launch_pushed_destination(std::move(engine), d.id, std::move(*target), std::move(feed));
  co_await std::move(launching);
}

// Waits for tasks of this id that are already closing, then spawns the supervisor and registers
// it. An entry still in `running` is stopped only by register_running, after the new task has been
// spawned, whereas the direct path stops and closes the old one first.
async::Task<void> launch_pushed_destination(EngineRef engine, std::string id, golive::PushDestination target,
                                            FeedGroup feed, std::optional<golive::HubSubscription> head_start) {
  GoLiveState& state = engine->golive();
  clear_leftovers(state, id);
  auto [status_tx, status_rx] = golive::new_destination_status();
  auto [stop_tx, stop_rx] = async::watch(false);
  auto [peer_tx, peer_rx] = async::watch(false);
  auto close = close_stopped_destinations(state.closing_tasks, id);
  co_await std::move(close);

  auto task =
      spawn_golive_task(engine->executor(), "golive destination " + id,
                        golive::destination_supervisor(std::move(target), feed.hub, std::move(status_tx),
                                                       std::move(stop_rx), std::move(peer_rx), std::move(head_start)));
  // The task goes in together with the entry, so no mark is needed to attach it later. `feed.hub`
  // was passed without moving `feed`, which leaves its name and light flag usable here.
  register_running(state, id,
                   RunningDestination{feed.name, std::move(stop_tx), std::move(status_rx), std::move(peer_tx),
                                      std::move(task), feed.light});
}

}  // namespace corvalith::engine
