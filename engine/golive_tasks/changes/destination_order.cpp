/*
 * Saves a new order and on/off state for the destinations, then brings the running stream into
 * line with it. The request is checked twice. The first pass holds only the state lock and cancels
 * quality switches that would keep the go-live lock busy; the second, under both locks, is the one
 * that gets saved. After the save, the state lock is released and the reconcile runs under the
 * go-live lock alone. Stream info is sent on last, for destinations that really came up.
 */
#include "engine/golive_tasks/changes/destination_order.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/loop/added_stream_info.hpp"
#include "engine/golive_tasks/changes/destination_change_check.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "golive/health/upload_protection.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationConfig;
using golive::GoLiveConfig;

// The new list checked against a copy of the saved configuration; while a
// stream is live, against what is on air too.
struct Checked {
  GoLiveConfig config;  // the copy, with the new list
  // Filled only while a stream is live; otherwise it stays empty.
  std::vector<DestinationConfig> turned_on;
  bool live = false;
};

// Reads `items` by reference, so the caller must keep them alive until this has finished. Both
// callers await it with the state lock held, so that the saved configuration can't change between
// the check and its use.
async::Task<EngineResult<Checked>> check_order(Engine& engine, const std::vector<golive::OrderItem>& items,
                                               bool confirm_upload, bool confirm_last) {
  auto cloning = saved_golive_config(engine);
  auto config = co_await std::move(cloning);
  if (!config) co_return std::unexpected(std::move(config.error()));
  auto list = golive::reorder_destinations(*config, items);
  if (!list) co_return std::unexpected(EngineError::invalid(std::move(list.error())));
  // Gets its own copy of the configuration, because the live check below still compares the old
  // list in `*config` with the new one.
  Checked c{*config, {}, any_stream_live(engine)};
  if (c.live) {
    c.turned_on = turned_on_destinations(*config, *list);
    DestinationChange change{*config, *list, c.turned_on, confirm_upload, confirm_last};
    if (auto refused = check_live_destination_changes(engine, change)) co_return std::unexpected(std::move(*refused));
  }
  // Moved only now, since the live check above reads `*list`.
  c.config.destinations = std::move(*list);
  co_return c;
}

// A destination switched off while its quality switch runs gives the switch
// up, when that leaves its picture another destination or the user agreed to
// the last one going; the switch's wait would otherwise hold the go-live lock.
bool cancel_switches_of_switched_off(GoLiveState& state, const GoLiveConfig& config,
                                     const std::vector<golive::OrderItem>& items, bool confirm_last) {
  bool signalled = false;
  for (const auto& item : items) {
    // Only an item being switched off while its switch is running matters here.
    if (item.enabled || !quality_switch_running(state, item.id)) continue;
    const DestinationConfig* d = find_destination(config, item.id);
    if (d == nullptr) continue;
    // Judged by the new list. With A and B both on the main picture, switching A off while B stays
    // on cancels A's switch; if only a vertical C stays on, `confirm_last` is needed.
    const bool another = std::ranges::any_of(items, [&](const golive::OrderItem& other) {
      const DestinationConfig* o = other.enabled ? find_destination(config, other.id) : nullptr;
      return o != nullptr && o->canvas == d->canvas;
    });
    if (!another && !confirm_last) continue;
    cancel_quality_switch(state, item.id);
    signalled = true;
  }
  // Tells the caller that a switch was interrupted, so that it reconciles even if the change is
  // refused later.
  return signalled;
}

// Clears the pause, upload protection's entry and the recorded failure of each destination that is
// now off, so an old hold doesn't meet it when it is turned on again.
void forget_switched_off(GoLiveState& state, const GoLiveConfig& config) {
  for (const auto& d : config.destinations) {
    if (d.enabled) continue;
    state.protection.update([&](golive::UploadProtection& p) { golive::remove_named_entry(p, d.id); });
    state.paused.update([&](auto& paused) { paused.erase(d.id); });
    state.failures.update([&](auto& failures) { failures.erase(d.id); });
    state.failed_ids.update([&](auto& ids) { ids.erase(d.id); });
  }
}

}  // namespace

async::Task<EngineResult<GoLiveConfig>> change_destination_order(EngineRef engine, std::vector<golive::OrderItem> items,
                                                                 bool confirm_upload, bool confirm_last) {
  GoLiveState& state = engine->golive();
  bool signalled = false;
  {
    // The result is dropped: a refresh that fails doesn't stop the change.
    auto refreshing = refresh_studio_output_info(*engine);
    (void)co_await std::move(refreshing);
    auto locking = lock_engine_state(*engine);
    // Released at the end of this block, before the wait for the go-live lock. Waiting with it
    // held would reverse the order used below, go-live lock first and state lock second, and could
    // deadlock.
    const auto held = co_await std::move(locking);
    auto checking = check_order(*engine, items, confirm_upload, confirm_last);
    auto checked = co_await std::move(checking);
    if (!checked) co_return std::unexpected(std::move(checked.error()));
    signalled = cancel_switches_of_switched_off(state, checked->config, items, confirm_last);
  }

  auto golive_locking = state.golive_lock.lock();
  auto guard = co_await std::move(golive_locking);
  auto retiring = stop_retired_switch_groups(*engine);
  co_await std::move(retiring);
  auto refreshing = refresh_studio_output_info(*engine);
  (void)co_await std::move(refreshing);
  auto locking = lock_engine_state(*engine);
  auto held = co_await std::move(locking);
  // Checked afresh because the state lock was free in between and the configuration or the stream
  // may have changed. The first pass's result is not reused.
  auto checking = check_order(*engine, items, confirm_upload, confirm_last);
  auto checked = co_await std::move(checking);
  // Starts out as success, so when the check is refused and no save runs, the error returned is
  // the check's.
  EngineResult<void> saved;
  if (checked) {
    auto saving = save_golive_config(*engine, checked->config);
    saved = co_await std::move(saving);
  }
  if (!checked || !saved) {
    held.unlock();
    // A switch given up above must not leave the session half way.
    if (signalled && (any_stream_live(*engine) || state.studio_outputs_on.load())) {
      auto reconciling = golive_reconcile(engine, guard);
      co_await std::move(reconciling);
    }
    if (!checked) co_return std::unexpected(std::move(checked.error()));
    co_return std::unexpected(std::move(saved.error()));
  }
  // Done only after a successful save and still under the state lock, so a refused change leaves
  // the pauses and failures as they were.
  forget_switched_off(state, checked->config);
  held.unlock();
  auto reconciling = golive_reconcile(engine, guard);
  co_await std::move(reconciling);
  // The go-live lock isn't needed for the stream info that follows, so other go-live work needn't
  // wait for it.
  guard.unlock();

  if (checked->live && !checked->turned_on.empty()) {
    const auto now = golive_config_clone(state);
    // Only the ids are copied out, so the running tasks aren't held while the list is built.
    const auto running = state.running.read([](const auto& r) {
      std::set<std::string> ids;
      for (const auto& [id, entry] : r) ids.insert(id);
      return ids;
    });
    std::vector<DestinationConfig> joined;
    for (const auto& d : checked->turned_on) {
      // Looked up again in the current configuration, as the state lock was released before the
      // reconcile. A destination counts as joined only if it is still on and has a running task;
      // one that was turned on but didn't start is left out.
      const DestinationConfig* saved_d = find_destination(now, d.id);
      if (saved_d && saved_d->enabled && running.contains(d.id)) joined.push_back(*saved_d);
    }
    if (!joined.empty()) spawn_added_stream_info(engine, joined);
  }
  co_return std::move(checked->config);
}

}  // namespace corvalith::engine
