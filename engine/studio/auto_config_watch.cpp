/*
 * Decides, tick by tick, what should happen to an applied configuration. The Studio's statistics
 * become a small sample, and the tick combines it with the deadlines, baselines and flags kept in
 * the pending record. It updates that record but leaves acting on the returned step, such as a
 * rollback, to the caller.
 */
#include "engine/studio/auto_config_watch.hpp"

#include <limits>
#include <string>

#include "base/saturating.hpp"

namespace corvalith::engine {
namespace {

// The fifth skipped frame is the first to prepare an offer.
constexpr std::uint64_t kDropOfferAbove = 4;
constexpr const char* kOnAirOutputs[] = {"stream", "record", "vertical_stream", "light_stream"};

// The increase since the baseline; a counter below it started again and counts whole.
std::uint64_t increase(std::optional<std::uint64_t>& baseline, std::uint64_t current) {
  // With a baseline of 100, a reading of 104 gives 4; with a baseline of 50, a reading of 3 gives
  // 3. The reading then becomes the next baseline.
  const std::uint64_t base = baseline.value_or(0);
  baseline = current;
  return current >= base ? current - base : current;
}

}  // namespace

WatchSample watch_sample_of(const std::optional<json::Value>& stats) {
  WatchSample s;
  if (!stats || !stats->is_object()) return s;
  for (const char* key : kOnAirOutputs) {
    const auto out = stats->find(key);
    if (out == stats->end() || !out->is_object()) continue;
    const auto active = out->find("active");
    if (active != out->end() && active->is_boolean() && active->get<bool>()) s.on_air = true;
  }
  // Off air the counters stay 0, as the tick reads them only on air.
  if (!s.on_air) return s;
  const auto engine = stats->find("engine");
  auto counter = [&](const char* key) -> std::uint64_t {
    if (engine == stats->end() || !engine->is_object()) return 0;
    const auto v = engine->find(key);
    // A missing counter or one of another type counts as 0.
    return v != engine->end() && v->is_number_unsigned() ? v->get<std::uint64_t>() : 0;
  };
  s.lagged = counter("lagged");
  s.skipped = counter("skipped");
  return s;
}

WatchStep watch_tick(PendingAutoConfig& p, const WatchSample& s, SteadyTime now) {
  // Both values are taken before this tick changes the record and serve the off-air paths. The
  // on-air path may set the deadline itself and checks it afresh.
  const bool prepared = p.offer_reason.has_value();
  const bool watch_over = p.watch_deadline && now >= *p.watch_deadline;
  if (s.on_air) {
    if (!p.live_since) {
      // The minute starts at the first on-air tick, not at the apply, and a later pause doesn't
      // restart it.
      p.live_since = now;
      p.watch_deadline = now + p.watch_duration;
      p.last_lagged = s.lagged;
      p.last_skipped = s.skipped;
    } else if (!p.live_seen) {
      // A new baseline keeps frames counted during the pause out of the total.
      p.last_lagged = s.lagged;  // on air again after a pause
      p.last_skipped = s.skipped;
    }
    p.live_seen = true;
    if (p.watch_deadline && now < *p.watch_deadline && !p.offer_reason && !p.rollback_offered) {
      p.first_minute_lags = base::add_saturating(p.first_minute_lags, increase(p.last_lagged, s.lagged));
      p.first_minute_drops = base::add_saturating(p.first_minute_drops, increase(p.last_skipped, s.skipped));
      if (p.first_minute_drops > kDropOfferAbove) {
        p.offer_trigger = studio::RollbackTrigger::DroppedFrames;
        p.offer_reason = "First minute dropped " + std::to_string(p.first_minute_drops) +
                         " encoder-skipped frames. Undo to restore your previous settings, or Keep.";
      }
    }
    // While live, a missed deadline only prepares an offer, and one already prepared for dropped
    // frames keeps its reason.
    if (!p.confirmed && now >= p.confirm_deadline && !p.offer_reason && !p.rollback_offered) {
      p.offer_trigger = studio::RollbackTrigger::Timeout;
      p.offer_reason = std::string(kTimeoutOfferReason);
    }
    const bool over = p.watch_deadline && now >= *p.watch_deadline;
    if (over && p.confirmed && !p.offer_reason && !p.rollback_offered) return WatchStep::EndOfWatch;
    return WatchStep::Wait;
  }
  // The first off-air tick after being on air; clearing the flag makes this block run once per
  // stop.
  if (p.live_seen) {
    p.live_seen = false;
    if (prepared) {
      p.rollback_offered = true;
      p.rollback_trigger = p.offer_trigger;
      p.rollback_reason = std::move(p.offer_reason);
      // Needed because a moved-from optional still holds a value, and the next tick would take the
      // offer for a prepared one.
      p.offer_reason.reset();
      p.offer_trigger.reset();
      return WatchStep::Offer;
    }
    if (watch_over && p.confirmed) return p.rollback_offered ? WatchStep::Wait : WatchStep::EndOfWatch;
    if (!p.confirmed && !p.rollback_offered) {
      return now >= p.confirm_deadline ? WatchStep::TimeoutRollback : WatchStep::Wait;
    }
    return WatchStep::Wait;
  }
  // A configuration that never went on air, or stopped before the deadline, times out here.
  if (!p.confirmed && !p.rollback_offered && !prepared && now >= p.confirm_deadline) return WatchStep::TimeoutRollback;
  if (p.live_since && watch_over && p.confirmed && !p.rollback_offered) return WatchStep::EndOfWatch;
  // A shown offer waits for the user, so the watch has nothing left to time.
  return p.rollback_offered ? WatchStep::End : WatchStep::Wait;
}

}  // namespace corvalith::engine
