/*
 * Carries out a quality change for one destination as a coroutine in two halves. The first plans
 * the encode groups with and without the change, has the difference judged, opens or finds the
 * needed group and waits for its key frame; the second resolves the push target, swaps the senders
 * and saves. A Target carries the group's key, hub and hub subscription from one half to the
 * other. Cancel and stop can fire, and the configuration can change, during a wait, so whether the
 * switch is still wanted is asked again before the steps that can't be taken back. Which groups
 * must be retired on a failure depends on whether the old sender has already been stopped.
 */
#include "engine/golive_tasks/changes/live_quality_switch.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/first_of.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/golive/close_stopped.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/changes/keyframe_wait.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/golive_tasks/loop/start_destination.hpp"
#include "engine/golive_tasks/reach/push_target.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio_host/encodes/encode_group_assignment.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/plan/quality_switch_check.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

namespace {

using golive::GoLiveConfig;

constexpr std::string_view kStartAgain = "Start streaming again to apply the new quality.";
constexpr std::string_view kStayedLive = "Your existing destination stream stayed live.";

// The texts are copied into the record, so a caller may pass views of temporaries. The kind is
// Unavailable for each of these errors; callers tell them apart by the code.
EngineError coded(std::string_view code, std::string_view message, std::string_view hint) {
  return {EngineError::Record{{ErrorKind::Unavailable, std::string(code), std::string(message), std::string(hint)}}};
}
EngineError cancelled(std::string_view message, std::string_view hint) {
  return coded("golive_switch_cancelled", message, hint);
}

// Keys other than the two named here, the lighter stream's included, get the general wording, so
// an internal group name doesn't reach the user.
std::string group_label(std::string_view key) {
  if (key == kMainHub) return "main stream";
  if (key == kVerticalHub) return "vertical stream";
  return "active encode group";
}
EngineError restarts(std::string_view label) {
  return coded("golive_needs_new_encode",
               "Changing to that quality while the encoder is full would restart the " + std::string(label) + ".",
               "Stop and start the stream again to apply it cleanly.");
}

// Turns the planner's verdict into the error to return, or none when the switch may go on. A
// RestartsGroup verdict with the key kMainHub, for example, ends as "would restart the main
// stream".
std::optional<EngineError> refusal_of(const golive::SwitchVerdict& verdict) {
  namespace v = golive::switch_verdict;
  if (std::holds_alternative<v::MovesLiveDestination>(verdict)) {
    return coded("encode_budget_exceeded",
                 "Changing to that quality now would move or restart another live destination.",
                 "Lower main quality, pick a quality shared with another destination, or stop and restart the stream.");
  }
  if (const auto* g = std::get_if<v::RestartsGroup>(&verdict)) return restarts(group_label(g->key));
  if (const auto* c = std::get_if<v::RestartsCanvas>(&verdict)) {
    return restarts(c->vertical ? "vertical stream" : "main stream");
  }
  if (const auto* o = std::get_if<v::OverBudget>(&verdict)) {
    return coded("encode_budget_exceeded", o->sentence,
                 "Lower main quality or keep more destinations on Same as main.");
  }
  // A verdict without a branch above counts as permission, so a new kind of refusal needs its own
  // branch here.
  return std::nullopt;
}

// A destination that was removed counts as off. One whose own flag is off can still count as on
// through the failover standbys.
bool enabled_now(const GoLiveState& state, const GoLiveConfig& config, const std::string& id) {
  const auto* d = find_destination(config, id);
  if (d == nullptr) return false;
  return d->enabled || destination_is_enabled(config, state.failover.get().standbys, *d);
}

bool fired(const SignalCell& cell) { return cell.get(); }

// The stream still runs from the Studio, the switch isn't cancelled and the
// destination is still on.
bool still_wanted(const GoLiveState& state, const LiveQualitySwitch& s) {
  // The signals and the Studio flag are read first, so the configuration is cloned only when they
  // leave the answer open.
  return !fired(s.cells.stop) && !fired(s.cells.cancel) && state.studio_outputs_on.load() &&
         enabled_now(state, golive_config_clone(state), s.id);
}

// Works on its own copy and touches just the quality and light of the matching destination. An id
// that isn't found gives the configuration back unchanged.
GoLiveConfig with_change(GoLiveConfig config, const LiveQualitySwitch& s) {
  for (auto& d : config.destinations) {
    if (d.id != s.id) continue;
    d.quality = s.requested;
    d.light = s.light;
  }
  return config;
}

// What the first half hands the second.
struct Target {
  // The group's name, which is also its key in `live_groups`, among the hubs and in the retired
  // set.
  std::string key;
  std::shared_ptr<golive::MediaHub> hub;
  bool opened = false;  // this switch opened the group itself
  // None when the destination had no running sender as the switch began.
  std::optional<std::string> old_group;
  // The new sender's first read of the hub, taken before the key frame waited
  // for: it starts at that key frame instead of the one after it.
  std::optional<golive::HubSubscription> feed;
};

// A group the switch opened closes unless a running destination reads it; one
// it found running is the plan's to keep or close.
async::Task<void> retire_switch_group(const Engine& engine, const Target& t) {
  if (!t.opened) co_return;
  // The key has to be in the set before the next call, which is given no key of its own.
  engine.golive().retired_switch_groups.update([&](auto& retired) { retired.insert(t.key); });
  auto retiring = stop_retired_switch_groups(engine);
  co_await std::move(retiring);
}

// The old group closes once nothing reads it and the plan no longer has it
// ("main" stays while the Studio streams).
async::Task<void> retire_old_group(const Engine& engine, const Target& t) {
  // Nothing to do when both qualities share a group: closing it would take away the encode the
  // destination now reads.
  if (!t.old_group || *t.old_group == t.key) co_return;
  // The plan is made from the state at this moment. After a commit it must therefore run once the
  // new quality is saved, or the old group would still be in the plan.
  const auto plan = plan_for_current_state(engine);
  auto applying = apply_plan_live(engine, plan);
  (void)co_await std::move(applying);
}

// Takes the cell by value so that the coroutine's frame owns it for as long as the wait lasts.
async::Task<bool> cell_fired(SignalCell cell) {
  auto firing = signal_fired(std::move(cell));
  co_await std::move(firing);
  co_return true;
}

// True when the stop or the cancel fires.
async::Task<bool> either_fired(QualitySwitch cells) {
  auto race = async::first_of(cell_fired(cells.stop), cell_fired(cells.cancel));
  (void)co_await std::move(race);
  // The result doesn't say which of the two fired; the caller reads the cells again to choose its
  // message.
  co_return true;
}

// The encode the new quality needs, open and past its first key frame; none
// when the new plan feeds the destination from no encode.
async::Task<EngineResult<std::optional<Target>>> open_target(const Engine& engine, const LiveQualitySwitch& s) {
  GoLiveState& state = engine.golive();
  auto refreshing = refresh_studio_output_info(engine);
  (void)co_await std::move(refreshing);
  Target t;
  t.old_group = state.running.read([&](const auto& running) -> std::optional<std::string> {
    auto it = running.find(s.id);
    if (it == running.end()) return std::nullopt;
    return it->second.group;
  });
  // Checked after the refresh, since the stream may have stopped during that wait.
  if (fired(s.cells.stop) || !state.studio_outputs_on.load()) {
    co_return std::unexpected(cancelled("The stream stopped before the quality switch completed.", kStartAgain));
  }
  const GoLiveConfig config = golive_config_clone(state);
  if (fired(s.cells.cancel) || !enabled_now(state, config, s.id)) {
    co_return std::unexpected(cancelled("The destination was disabled before the quality switch completed.",
                                        "Enable the destination again before switching its quality."));
  }

  // Both plans use the same budget and output settings, so they differ by this destination's
  // change and the adjustments to its row below, not by a budget that moved in between.
  const auto budget = encode_budget_input(engine);
  const auto old_plan = golive::plan_encode_groups(plan_input_for_config(engine, config, budget, s.output));
  const GoLiveConfig changed = with_change(config, s);
  auto new_input = plan_input_for_config(engine, changed, budget, s.output);
  // Its own refusal of the running stream doesn't hold the destination back.
  std::optional<bool> can_start;
  if (t.old_group) {
    auto blocked = state.start_blocked_reasons.get();
    // `blocked` is a copy; the reasons kept in the state stay as they are.
    blocked.erase(s.id);
    // The lookup can't come back null: `enabled_now` found the id in `config`, and `with_change`
    // keeps each destination.
    can_start = destination_can_start(engine, *find_destination(changed, s.id), blocked);
  }
  for (auto& row : new_input.destinations) {
    if (row.id != s.id) continue;
    row.on_lighter_route = false;
    if (can_start) row.can_start = *can_start;
  }
  const auto new_plan = golive::plan_encode_groups(new_input);

  // The destination being switched is left out, because its own move is what was asked for. The
  // check is about the senders that should not be disturbed.
  const auto senders = state.running.read([&](const auto& running) {
    std::vector<golive::OnAirSender> out;
    for (const auto& [id, r] : running) {
      if (id != s.id) out.push_back({id, r.group});
    }
    return out;
  });
  const auto live = state.live_groups.get();
  std::vector<golive::RunningEncodeGroup> running_groups;
  for (const auto& [key, g] : live) running_groups.push_back({key, g.quality, g.renditions});
  const auto verdict = golive::quality_switch_check({.skip_id = s.id,
                                                     .changed_ids = {s.id},
                                                     .new_plan = &new_plan,
                                                     .old_plan = &old_plan,
                                                     .running = running_groups,
                                                     .senders = senders,
                                                     .new_input = &new_input});
  if (auto refused = refusal_of(verdict)) co_return std::unexpected(std::move(*refused));

  const auto entry = new_plan.destinations.find(s.id);
  // Two lookups in one: the destination's entry in the plan, then the group that entry names. If
  // either is missing the result is `end()`, and the caller gets an empty optional, not an error.
  const auto planned = entry == new_plan.destinations.end()
                           ? new_plan.groups.end()
                           : std::ranges::find(new_plan.groups, entry->second.group_id, &golive::PlannedGroup::id);
  if (planned == new_plan.groups.end()) co_return std::optional<Target>();
  const golive::EncodeGroup group = encode_group_from_plan(*planned);
  t.key = group.name;
  const auto running = state.live_groups.read([&](const auto& groups) -> std::optional<golive::EncodeGroup> {
    auto it = groups.find(t.key);
    if (it == groups.end()) return std::nullopt;
    return it->second;
  });
  // A group already running under this key with other settings can't be reused as it is, and
  // replacing it would interrupt whoever reads it.
  if (running && *running != group) co_return std::unexpected(restarts(group_label(t.key)));

  t.hub = get_or_create_hub(state, t.key, golive::vertical_group(group));
  // Before the count: a key frame between the two is in the subscription too.
  t.feed = golive::subscribe_hub(*t.hub);
  // Read before the host is asked to open the encode, so a key frame sent while the answer is
  // still on its way counts too: with 0 read here and 1 by the time the wait begins, the frame
  // isn't missed.
  const std::uint64_t start_count = t.hub->keyframes().get();
  if (!running && !hub_is_live(*t.hub)) {
    auto host = studio_host_or_unavailable(engine);
    if (!host) {
      // The group isn't in `live_groups` yet, so retiring the hub is the whole cleanup on these
      // three early exits.
      retire_group_hub(state, t.key);
      co_return std::unexpected(std::move(host.error()));
    }
    auto opening = (*host)->open_encode_group(group, t.hub);
    auto answer = co_await std::move(opening);
    if (!answer) {
      retire_group_hub(state, t.key);
      co_return std::unexpected(describe_studio_error(std::move(answer.error())));
    }
    // The host answers in JSON, and nothing but a boolean `true` means the encode opened. `false`,
    // null or an object is taken as no support.
    if (!answer->is_boolean() || !answer->get<bool>()) {
      retire_group_hub(state, t.key);
      co_return std::unexpected(coded("golive_needs_new_encode",
                                      "This host doesn't support live multi-encode switching.",
                                      "Stop and start the stream again to apply this quality."));
    }
    // Recorded only after the host confirmed. `opened` then makes this switch responsible for the
    // group; one found running leaves it false and `retire_switch_group` passes it by.
    state.live_groups.update([&](auto& groups) { groups.insert_or_assign(t.key, group); });
    t.opened = true;
  }
  // From here a reconcile leaves the destination's sender to the switch, unless the destination is
  // no longer wanted at all.
  mark_quality_switching(state, s.id);

  auto waiting = wait_for_keyframe(t.hub, start_count, s.cells.cancel, s.cells.stop, state.keyframe_wait_limit);
  const KeyframeWait outcome = co_await std::move(waiting);
  // A key frame alone isn't enough, as the destination may have been switched off during the wait.
  // In that case the outcome is still Keyframe, and the code goes on to the cleanup and the last
  // error below.
  if (outcome == KeyframeWait::Keyframe && still_wanted(state, s)) co_return std::optional(std::move(t));
  auto retiring = retire_switch_group(engine, t);
  co_await std::move(retiring);
  switch (outcome) {
    case KeyframeWait::Timeout:
      co_return std::unexpected(
          coded("golive_switch_timeout",
                "The new encode didn't emit a keyframe in time, so your existing destination stream stayed live.",
                "Try again or check encoder load."));
    case KeyframeWait::Stopped:
      co_return std::unexpected(cancelled("The stream stopped before the quality switch completed.",
                                          "The previous stream stayed live until the stop requested."));
    case KeyframeWait::EncodeStopped:
      co_return std::unexpected(cancelled("The new encode stopped before sending a keyframe.", kStayedLive));
    // Reached only when the key frame came but the switch was no longer wanted.
    case KeyframeWait::Keyframe:
      break;
  }
  co_return std::unexpected(
      cancelled("The destination changed or the switch was superseded before completing.", kStayedLive));
}

// Both groups retired as a failure after the old sender stopped leaves them.
async::Task<void> retire_both(const Engine& engine, const Target& t) {
  auto switch_group = retire_switch_group(engine, t);
  co_await std::move(switch_group);
  auto old = retire_old_group(engine, t);
  co_await std::move(old);
}

}  // namespace

// `s` is taken by value because the coroutines started here hold references into it across their
// waits. `guard` and `registration` are references, so the caller must keep both alive until the
// task has finished.
async::Task<EngineResult<std::optional<GoLiveConfig>>> run_live_quality_switch(EngineRef engine,
                                                                               async::MutexGuard& guard,
                                                                               QualitySwitchRegistration& registration,
                                                                               LiveQualitySwitch s) {
  GoLiveState& state = engine->golive();
  auto opening = open_target(*engine, s);
  auto opened = co_await std::move(opening);
  if (!opened) co_return std::unexpected(std::move(opened.error()));
  if (!*opened) co_return std::optional<GoLiveConfig>();
  Target t = std::move(**opened);

  // The new target first: a server that can't be reached leaves the old sender on air.
  const GoLiveConfig config = golive_config_clone(state);
  const auto* found = find_destination(config, s.id);
  if (found == nullptr) {
    auto retiring = retire_switch_group(*engine, t);
    co_await std::move(retiring);
    co_return std::unexpected(EngineError::not_found("destination"));
  }
  // A local copy that carries the new quality just for resolving the target; nothing is saved yet.
  golive::DestinationConfig changed = *found;
  changed.quality = s.requested;
  changed.light = s.light;
  auto resolving = async::first_of(resolve_push_target(engine, changed), either_fired(s.cells));
  auto resolved = co_await std::move(resolving);
  // Index 1 is the signal side of the race, index 0 the resolved target. If both cells have fired,
  // the stop decides the message.
  if (resolved.index() == 1) {
    auto retiring = retire_switch_group(*engine, t);
    co_await std::move(retiring);
    if (fired(s.cells.stop)) {
      co_return std::unexpected(cancelled("The stream stopped before the quality switch completed.", kStartAgain));
    }
    co_return std::unexpected(
        cancelled("The destination was disabled before the quality switch completed.", kStayedLive));
  }
  auto target = std::move(std::get<0>(resolved));
  if (!target) {
    auto retiring = retire_switch_group(*engine, t);
    co_await std::move(retiring);
    co_return std::unexpected(
        coded("golive_dest_error",
              destination_platform_label(changed) + " couldn't reconnect with the new quality: " + target.error(),
              kStayedLive));
  }
  const auto gone = [&] {
    return cancelled("The stream or destination stopped before the quality switch completed.", kStartAgain);
  };
  // The last check before the old sender is touched. Up to here giving up costs the viewers
  // nothing; beyond it the destination is off air until something starts it again.
  if (!still_wanted(state, s)) {
    auto retiring = retire_switch_group(*engine, t);
    co_await std::move(retiring);
    co_return std::unexpected(gone());
  }

  // The old sender stops, waited for at most 2 s; a stop or cancel cuts it off.
  auto old = take_running(state, s.id);
  if (old) {
    fire_signal(old->stop);
    refresh_peer_signals(state);
    if (old->task) {
      auto closing = close_stopped_task(state.closing_tasks, s.id, std::move(*old->task),
                                        GiveUpSignals{s.cells.stop.subscribe(), s.cells.cancel.subscribe()});
      co_await std::move(closing);
    }
    old.reset();
    // With its sender gone the old group may have no reader left, so from here both groups are
    // considered for closing, not just the new one.
    if (fired(s.cells.stop) || fired(s.cells.cancel)) {
      auto retiring = retire_both(*engine, t);
      co_await std::move(retiring);
      co_return std::unexpected(gone());
    }
  }
  if (!still_wanted(state, s)) {
    auto retiring = retire_both(*engine, t);
    co_await std::move(retiring);
    co_return std::unexpected(
        cancelled("The destination was disabled before connecting at the new quality.", kStartAgain));
  }

  // The commit: the quality is saved on the configuration as it is now.
  auto locking = lock_engine_state(*engine);
  auto held = co_await std::move(locking);
  // Asked again under the lock, since waiting for the lock is one more moment in which a stop or
  // an edit can come in.
  const bool wanted = still_wanted(state, s);
  // Built from the configuration as it stands under the lock, not from the earlier clone. If the
  // destination was renamed during the switch, the new name is kept and only quality and light are
  // replaced.
  const GoLiveConfig saved = with_change(golive_config_clone(state), s);
  // Starts out as the error, so a switch no longer wanted skips the save and shares the failure
  // path with a save that failed.
  EngineResult<void> committed = std::unexpected(gone());
  if (wanted) {
    auto saving = save_golive_config(*engine, saved);
    committed = co_await std::move(saving);
  }
  // Unlocked before the waits below, so the engine state isn't held while groups close or the
  // destination starts.
  held.unlock();
  if (!committed) {
    auto retiring = retire_switch_group(*engine, t);
    co_await std::move(retiring);
    if (still_wanted(state, s)) {
      // The stream runs on: the destination starts again as saved.
      registration.release();
      auto reconciling = golive_reconcile(engine, guard);
      co_await std::move(reconciling);
    } else {
      auto old_group = retire_old_group(*engine, t);
      co_await std::move(old_group);
    }
    co_return std::unexpected(std::move(committed.error()));
  }

  state.route_tracker.update([&](golive::RouteWatch& w) { golive::forget_route_state(w, s.id); });
  // Only the feed is moved out of `t`; its key and old group are still needed by
  // `retire_old_group` below. The last FeedGroup value is true just when the group is the lighter
  // stream's.
  auto launching = launch_pushed_destination(engine, s.id, std::move(*target),
                                             FeedGroup{t.key, t.hub, t.key == kLightHub}, std::move(t.feed));
  co_await std::move(launching);
  state.changed.raise();
  // Comes after the launch, so the destination already reads its new group when the old one is
  // considered for closing. Going back to the main quality, for instance, closes the custom encode
  // nobody else reads.
  auto old_group = retire_old_group(*engine, t);
  co_await std::move(old_group);
  // Held until the old group is dealt with, so that a reconcile doesn't step in between the two
  // senders.
  registration.release();
  publish_golive_status(*engine);
  notify_state_changed(*engine);
  co_return std::optional(saved);
}

}  // namespace corvalith::engine
