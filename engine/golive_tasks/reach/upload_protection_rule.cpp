/*
 * Turns one tick of the protection decision into changes of the go-live state. A tick samples the
 * live destinations, lists the ids that may be paused, and passes both to the decision, whose
 * memory is kept in the state between ticks. The answer only edits the map of paused destinations;
 * the reconcile that follows, under the same lock, is what stops or starts them. A tick without an
 * action ends before the reconcile.
 */
#include "engine/golive_tasks/reach/upload_protection_rule.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/time.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "golive/health/upload_protection.hpp"
#include "golive/hub/media_hub.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

using golive::DestinationCanvas;
using golive::DestinationConfig;

// Main-picture destinations first, then the vertical ones, each in the settings' order.
std::vector<std::string> eligible_ids(const golive::GoLiveConfig& config) {
  // The order matters to the decision: the one at the end gives way first. With a and b on the
  // main picture and v on the vertical one, the list is a, b, v and v is paused first.
  std::vector<std::string> ids;
  for (const DestinationCanvas canvas : {DestinationCanvas::Main, DestinationCanvas::Vertical}) {
    for (const auto& d : config.destinations) {
      if (d.enabled && d.canvas == canvas) ids.push_back(d.id);
    }
  }
  return ids;
}

}  // namespace

std::string protection_pause_reason(std::string_view kept_smooth) {
  return "Paused to keep " + std::string(kept_smooth.empty() ? "your other destinations" : kept_smooth) +
         " smooth; it comes back by itself.";
}

void pause_destination(Engine& engine, async::MutexGuard& /*guard*/, const std::string& id,
                       const std::string& kept_smooth) {
  GoLiveState& state = engine.golive();
  if (switching_destinations(state).contains(id)) return;
  const auto config = golive_config_clone(state);
  const DestinationConfig* d = find_destination(config, id);
  if (d == nullptr || !d->enabled) return;
  // Keeps a copy of the config as it is at the time of the pause; pausing the same id again
  // replaces it.
  state.paused.update([&](auto& paused) { paused.insert_or_assign(id, *d); });
  state.pause_reasons.update(
      [&](auto& reasons) { reasons.insert_or_assign(id, protection_pause_reason(kept_smooth)); });
  base::log_info(kLog, "Go live: upload protection paused a destination dest={} kept={}", id, kept_smooth);
}

async::Task<void> run_upload_protection(EngineRef engine, std::chrono::steady_clock::time_point now) {
  GoLiveState& state = engine->golive();
  // Tried, not awaited, so a long go-live change can't hold up the loop. The guard then lives
  // until the coroutine ends, covering the reconcile as well.
  auto guard = state.golive_lock.try_lock();
  if (!guard) co_return;
  const auto config = golive_config_clone(state);
  if (!config.protect) co_return;

  // A clock before 1970 would give a negative number, which the unsigned cast would turn into a
  // huge one; it is raised to 0 first.
  const auto now_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(0, base::now_unix_ms()));
  std::vector<golive::DestinationSample> samples;
  state.running.update([&](auto& running) {
    for (auto& [id, r] : running) {
      const auto status = r.status.get();
      if (!std::holds_alternative<golive::destination_state::Live>(status.state)) continue;
      // With now at 15000 and since_ms at 5000 the live time is 10000; a start later than now
      // gives 0 instead of wrapping around. The last 0 is the expected rate, filled in below.
      samples.push_back({id, status.dropped, now_ms > status.since_ms ? now_ms - status.since_ms : 0, status.kbps, 0});
    }
  });
  // The hubs' incoming rates, looked up after the running lock is let go.
  for (auto& sample : samples) {
    // A sample whose destination has left the config keeps an expected rate of 0.
    if (const DestinationConfig* d = find_destination(config, sample.id)) {
      sample.expected_kbps = golive::hub_stream_stats(*destination_feed_group(state, *d).hub).kbps;
    }
  }
  // A destination moving to a new quality is passed over until it is there.
  auto eligible = eligible_ids(config);
  // The set is fetched once, when the lambda is made, and not again for each id.
  std::erase_if(eligible, [&, switching = switching_destinations(state)](const std::string& id) {
    return switching.contains(id);
  });
  const auto action = state.protection.update(
      [&](golive::UploadProtection& p) { return golive::protect_step(p, now, samples, eligible); });

  if (const auto* pause = std::get_if<golive::protect_action::Pause>(&action)) {
    std::string kept;
    // Names the first eligible destination, other than the paused one, that is live. Pausing v out
    // of a, b, v names a; if none is live the name stays empty and the reason speaks of other
    // destinations in general.
    for (const auto& id : eligible) {
      if (id == pause->id) continue;
      const bool sampled = std::ranges::any_of(samples, [&](const auto& s) { return s.id == id; });
      if (!sampled) continue;
      if (const DestinationConfig* d = find_destination(config, id)) kept = destination_platform_label(*d);
      break;
    }
    pause_destination(*engine, *guard, pause->id, kept);
  } else if (const auto* resume = std::get_if<golive::protect_action::Resume>(&action)) {
    base::log_info(kLog, "Go live: upload protection brought a destination back dest={}", resume->id);
    state.paused.update([&](auto& paused) { paused.erase(resume->id); });
  } else {
    co_return;
  }
  auto reconcile = golive_reconcile(engine, *guard);
  co_await std::move(reconcile);
}

}  // namespace corvalith::engine
