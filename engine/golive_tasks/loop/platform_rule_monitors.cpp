/*
 * Measures each limited destination's feed against its platform's bitrate and keyframe limits, and
 * turns what was found into issues for its row. update_platform_rule_monitors writes the records
 * on each call, and platform_rule_findings reads them later without measuring the bitrate itself.
 * Both find a record by destination id and feed name, so a destination that moves to another feed
 * starts with a new record.
 */
#include "engine/golive_tasks/loop/platform_rule_monitors.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/health/platform_rules.hpp"
#include "golive/health/rate_smoother.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

namespace {

// A destination to measure in this round. It shares ownership of the hub, which therefore lasts
// until both watches have read it.
struct Watched {
  FeedKey key;
  golive::PlatformRuleLimits limits;
  std::shared_ptr<golive::MediaHub> hub;
};

template <class Map>
void drop_others(Map& records, const std::set<FeedKey>& keep) {
  // An empty `keep` clears the whole table.
  std::erase_if(records, [&](const auto& entry) { return !keep.contains(entry.first); });
}

// "3 s", "2.5 s".
std::string seconds_text(std::uint32_t ms) {
  if (ms % 1000 == 0) return fmt::format("{} s", ms / 1000);
  // One decimal is kept, so 2040 ms reads "2.0 s"; whole seconds are printed without a decimal.
  return fmt::format("{:.1f} s", static_cast<double>(ms) / 1000.0);
}

}  // namespace

void update_platform_rule_monitors(Engine& engine, std::chrono::steady_clock::time_point now) {
  GoLiveState& state = engine.golive();
  const auto config = golive_config_clone(state);
  const auto plan = plan_for_current_state(engine);
  std::set<FeedKey> keep;
  std::vector<Watched> watched;
  for (const auto& d : config.destinations) {
    if (!d.enabled) continue;
    auto feed = destination_feed_group(state, d, &plan);
    FeedKey key{d.id, feed.name};
    // The key is kept before the limits are looked up and copied into the set, so moving it into
    // `watched` afterwards does no harm.
    keep.insert(key);
    if (const auto limits = golive::platform_rule_limits(d.kind)) {
      watched.push_back({std::move(key), *limits, std::move(feed.hub)});
    }
  }
  state.bitrate_watch.update([&](auto& records) {
    // Old records go first; the loop then creates missing ones through operator[], so a new
    // destination begins with a default record.
    drop_others(records, keep);
    for (const auto& w : watched) {
      (void)golive::smooth_upload_rate(records[w.key], now, golive::hub_stream_stats(*w.hub).kbps, w.limits.max_kbps);
    }
  });
  state.keyframe_watch.update([&](auto& records) {
    // The keyframe records are a table of their own and are pruned by the same set, which keeps
    // both in step.
    drop_others(records, keep);
    for (const auto& w : watched) {
      const std::uint64_t latest = w.hub->keyframes().get();
      golive::watch_keyframes(records[w.key], golive::hub_stream_stats(*w.hub).keyframe_interval_ms, latest, latest,
                              w.limits.max_keyframe_ms);
    }
  });
}

// Prunes without measuring, for a caller that has its own set of feeds to keep; the records that
// stay aren't touched.
void prune_platform_rule_monitors(GoLiveState& state, const std::set<FeedKey>& keep) {
  state.bitrate_watch.update([&](auto& records) { drop_others(records, keep); });
  state.keyframe_watch.update([&](auto& records) { drop_others(records, keep); });
}

std::vector<golive::DestinationIssue> platform_rule_findings(GoLiveState& state, const golive::DestinationConfig& d,
                                                             const std::string& feed, const golive::MediaHub& hub) {
  std::vector<golive::DestinationIssue> out;
  const auto limits = golive::platform_rule_limits(d.kind);
  if (!d.enabled || !limits) return out;
  const FeedKey key{d.id, feed};
  // A record that is missing or not holding gives no value, so a feed that hasn't been measured
  // yet shows no bitrate issue. The figure reported is the held rate, not the one of this moment.
  const auto over_kbps = state.bitrate_watch.read([&](const auto& records) -> std::optional<std::uint32_t> {
    const auto it = records.find(key);
    if (it == records.end() || !it->second.holding) return std::nullopt;
    return it->second.held;
  });
  const bool keyframes_apart = state.keyframe_watch.read([&](const auto& records) {
    const auto it = records.find(key);
    return it != records.end() && it->second.flagged;
  });
  const std::string label = destination_platform_label(d);
  const std::string wanted = golive::bitrate_text(limits->max_kbps);
  if (over_kbps) {
    out.push_back({.code = "bitrate",
                   .summary = "Bitrate above the platform's limit",
                   .detail = fmt::format("{} takes at most {}; this stream sends {}. Lower the bitrate to {} or less.",
                                         label, wanted, golive::bitrate_text(*over_kbps), wanted),
                   .fix_kbps = limits->max_kbps});
  }
  const auto interval = golive::hub_stream_stats(hub).keyframe_interval_ms;
  // The flag comes from the watch and the interval from the hub as it is now. Without an interval
  // the sentence would lack its number, so the issue is left out.
  if (keyframes_apart && interval) {
    // The advice names keyframe_s, while the watch flags against max_keyframe_ms, so the interval
    // recommended and the one that raises the issue are separate values. A keyframe_s of 2 becomes
    // 2000 ms and reads "2 s".
    const std::string every = seconds_text(limits->keyframe_s * 1000);
    out.push_back({.code = "keyint",
                   .summary = "Keyframes too far apart",
                   .detail = fmt::format("{} wants a keyframe every {}; this stream has one every {}. Set the keyframe "
                                         "interval to {}.",
                                         label, every, seconds_text(*interval), every)});
  }
  return out;
}

}  // namespace corvalith::engine
