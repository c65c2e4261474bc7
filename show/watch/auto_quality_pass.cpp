/*
 * Turns each upload measurement into a step of the encoders' quality share. run_auto_quality
 * gathers the readings and takes group_mode when destinations are sorted into encode groups, else
 * single_mode. Both feed the states in live_watch, where a step writes its new level before the
 * Studio is asked; if no encoder session is free or the Studio refuses, the earlier level is
 * written back. The stored levels are what auto_quality_level reports.
 */
#include "show/watch/auto_quality_pass.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "core/show/auto_quality.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/studio_host/encodes/encoder_sessions.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "show/watch/golive_samples.hpp"
#include "show/watch/live_alerts.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::watch"};

using Groups = std::map<std::string, core::AutoQualityState>;

// A step decided while the states are being updated and carried out afterwards; `before` is the
// level to return to if that fails.
struct GroupChange {
  std::string group;
  std::uint8_t before = kFullQuality;
  std::uint8_t level = kFullQuality;
};

// A negative time becomes 0; cast directly, -1 would turn into 18,446,744,073,709,551,615.
std::uint64_t now_of(std::int64_t now_ms) { return static_cast<std::uint64_t>(std::max<std::int64_t>(now_ms, 0)); }

std::uint8_t held_level(std::uint8_t level) { return std::clamp(level, kLowestQuality, kFullQuality); }

// The group's own count when the Studio tells it; the main stream's for "main".
std::uint64_t group_dropped(const std::optional<json::Value>& status, const std::string& group,
                            std::uint64_t main_dropped) {
  // A missing status, an unknown group or an unusable count all fall through to the last line.
  if (status && status->is_object()) {
    const auto output = status->find(group);
    if (output != status->end() && output->is_object()) {
      const auto d = output->find("dropped");
      if (d != output->end() && d->is_number_unsigned()) return d->get<std::uint64_t>();
      // A count can also be held as a signed number: 12 is accepted, while -1 is passed over.
      if (d != output->end() && d->is_number_integer() && d->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(d->get<std::int64_t>());
      }
    }
  }
  // The total stands in for "main" alone. Given to every group, the same dropped frames would
  // count against each of them.
  return group == "main" ? main_dropped : 0;
}

void put_group_back(const engine::Engine& engine, const GroupChange& change) {
  // Looks the group up instead of using [], which would create it: the group may have been dropped
  // while the Studio was being asked.
  engine.live_watch().auto_quality_groups.update([&](Groups& groups) {
    if (auto it = groups.find(change.group); it != groups.end()) it->second.quality_pct = held_level(change.before);
  });
}

async::Task<void> group_mode(const engine::Engine& engine, studio::StudioHost& host, std::int64_t now_ms,
                             std::uint64_t dropped, bool paused, bool on,
                             std::map<std::string, std::vector<core::DestinationUpload>> by_group) {
  auto asking = host.outputs_status();
  auto answered = co_await std::move(asking);
  // A failed request leaves the status empty, and that empty status is published too, so an old
  // answer doesn't linger.
  std::optional<json::Value> status = answered ? std::move(*answered) : std::nullopt;
  engine.golive().studio_outputs_status.set(status);

  std::vector<GroupChange> changes;
  std::vector<core::DestinationUpload> all;
  engine.live_watch().auto_quality_groups.update([&](Groups& groups) {
    // Groups without destinations lose their state, so one that comes back starts afresh.
    std::erase_if(groups, [&](const auto& g) { return !by_group.contains(g.first); });
    for (auto& [name, destinations] : by_group) {
      // Copied before the next line moves the list into the group's sample.
      all.insert(all.end(), destinations.begin(), destinations.end());
      core::UploadSnapshot sample{std::move(destinations), group_dropped(status, name, dropped), paused};
      // Creates the state of a group seen for the first time.
      auto& state = groups[name];
      if (on) {
        // Has to be read before the step, which overwrites it.
        const auto before = state.quality_pct;
        if (const auto level = core::auto_quality_step(state, now_of(now_ms), std::move(sample))) {
          changes.push_back({name, before, *level});
        }
      } else {
        core::auto_quality_observe(state, now_of(now_ms), std::move(sample));
      }
    }
    // The main state only observes here, with the destinations of all groups together. It thus has
    // recent samples if a later pass runs in single_mode, but takes no step of its own.
    engine.live_watch().auto_quality_main.update([&](core::AutoQualityState& main) {
      core::auto_quality_observe(main, now_of(now_ms), {std::move(all), dropped, paused});
    });
  });

  // Outside the update, because setting a bitrate suspends and the update's callback can't.
  for (const auto& change : changes) {
    // Asked again for each change; a skipped group doesn't keep the next one from trying.
    if (engine::encoder_session_full(engine)) {
      put_group_back(engine, change);
      base::log_warn(kLog, "auto quality skipped step: FFmpeg/NVENC session limit reached group={} pct={}", change.group,
                     change.level);
      continue;
    }
    base::log_info(kLog, "auto quality changed encode group bitrate share group={} pct={}", change.group, change.level);
    auto setting = host.set_group_bitrate(change.group, change.level);
    auto set = co_await std::move(setting);
    if (set) {
      // Published only once the Studio has taken the bitrate, so viewers of the alert aren't told
      // of a step that was undone.
      publish_live_alerts(engine, {auto_quality_alert(change.level)});
    } else {
      put_group_back(engine, change);
      base::log_warn(kLog, "auto quality couldn't change the group's bitrate group={} error={}", change.group,
                     set.error());
    }
  }
}

async::Task<void> single_mode(const engine::Engine& engine, studio::StudioHost& host, std::int64_t now_ms,
                              std::uint64_t dropped, bool paused, bool on) {
  auto destinations = golive_destination_rates(engine, now_ms);
  // With the hub live but no rates to go by, the pass is left out instead of feeding an empty
  // list. Without the hub, an empty list still goes in, together with the dropped count.
  if (destinations.empty() && golive_hub_live(engine)) co_return;
  core::UploadSnapshot sample{std::move(destinations), dropped, paused};
  std::uint8_t before = kFullQuality;
  const auto level = engine.live_watch().auto_quality_main.update([&](core::AutoQualityState& state) {
    if (!on) {
      core::auto_quality_observe(state, now_of(now_ms), std::move(sample));
      // Spelled out as an optional because both returns of the lambda must have the same type.
      return std::optional<std::uint8_t>();
    }
    before = state.quality_pct;
    return core::auto_quality_step(state, now_of(now_ms), std::move(sample));
  });
  if (!level) co_return;
  // Undoes the step in the stored state only; the Studio's bitrate hasn't changed on either path
  // that calls this.
  auto put_back = [&] {
    engine.live_watch().auto_quality_main.update(
        [&](core::AutoQualityState& state) { state.quality_pct = held_level(before); });
  };
  if (engine::encoder_session_full(engine)) {
    put_back();
    base::log_warn(kLog, "auto quality skipped bitrate change: no spare FFmpeg/NVENC session left pct={}", *level);
    co_return;
  }
  base::log_info(kLog, "auto quality changed the stream's bitrate share pct={}", *level);
  auto setting = host.set_stream_bitrate(*level);
  if (auto set = co_await std::move(setting); set) {
    publish_live_alerts(engine, {auto_quality_alert(*level)});
  } else {
    put_back();
    base::log_warn(kLog, "auto quality couldn't change the bitrate error={}", set.error());
  }
}

}  // namespace

core::LiveAlert auto_quality_alert(std::uint8_t level) {
  // Both alerts carry the same id, which ties the cleared one to the warning it ends.
  if (level >= kFullQuality) {
    return {.id = "auto_quality", .message = "Your stream is back to full quality.", .cleared = true};
  }
  return {.id = "auto_quality",
          .message = "Upload struggled: quality is at " + std::to_string(level) + "%",
          .detail = "Corvalith lowered the quality to keep the stream smooth. It goes back up by itself.",
          .cleared = false};
}

async::Task<void> run_auto_quality(const engine::Engine& engine, std::int64_t now_ms, std::uint64_t dropped) {
  auto found = engine::studio_host_or_unavailable(engine);
  if (!found) co_return;
  // Owned by this coroutine for the whole pass, because both modes take the host by reference and
  // suspend while using it.
  std::shared_ptr<studio::StudioHost> host = std::move(*found);
  const bool paused = golive_dropped_total(engine).paused;
  auto by_group = golive_destinations_by_group(engine, now_ms);
  // Read anew on each pass. When it is off the passes still run, but only observe.
  const bool on = engine::golive_config_clone(engine.golive()).auto_quality;
  if (!by_group.empty()) {
    auto passing = group_mode(engine, *host, now_ms, dropped, paused, on, std::move(by_group));
    co_await std::move(passing);
  } else {
    auto passing = single_mode(engine, *host, now_ms, dropped, paused, on);
    co_await std::move(passing);
  }
}

// Reports the worst group: with groups at 100, 70 and 85 the answer is 70. The main state counts
// only when there are no groups.
std::uint8_t auto_quality_level(const engine::Engine& engine) {
  const auto lowest = engine.live_watch().auto_quality_groups.read([](const Groups& groups) {
    std::optional<std::uint8_t> low;
    // For the first group value_or supplies its own level, so no starting value is needed and an
    // empty map leaves `low` empty.
    for (const auto& [name, state] : groups) low = std::min(low.value_or(state.quality_pct), state.quality_pct);
    return low;
  });
  if (lowest) return *lowest;
  return engine.live_watch().auto_quality_main.read([](const core::AutoQualityState& s) { return s.quality_pct; });
}

}  // namespace corvalith::show
