/*
 * Runs one tick of the slow-route rule. It copies the statuses of running destinations out of the
 * shared state, filters them, pairs each survivor with the hub that feeds it, and hands the
 * samples to `route_step`, which works on the watch kept in `state.route_tracker`. Moves to the
 * lighter stream then have to pass `light_encode_fits`; when they don't, the tracker's state for
 * them is wiped so that it agrees with what is really sent. `golive_lock` is held from the first
 * check until the reconcile has ended.
 */
#include "engine/golive_tasks/reach/lighter_route_rule.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/time.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/outputs/main_output_state.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/plan/encode_budget_check.hpp"
#include "golive/plan/quality_resolution.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

using golive::DestinationCanvas;
using golive::DestinationConfig;
namespace ra = golive::route_action;

// Whether this computer can take the lighter encode for `moving` beside what runs.
async::Task<bool> light_encode_fits(const Engine& engine, studio::StudioHost& host, const golive::GoLiveConfig& config,
                                    const std::vector<std::string>& moving) {
  GoLiveState& state = engine.golive();
  // The lighter encode already runs, so another destination on it adds no encode.
  if (named_hub_live(state, kLightHub)) co_return true;
  for (const auto& d : config.destinations) {
    if (d.enabled && (uses_light_stream(d) || whip_simulcast_enabled(config, d))) co_return true;
  }
  // With a session active, the fit is worked out here from the plan and the live groups; without
  // one, the Studio host is asked further down.
  if (golive_session_active(state)) {
    auto refreshing = refresh_studio_output_info(engine);
    (void)co_await std::move(refreshing);
    auto input = plan_input_for_config(engine, config, encode_budget_input(engine),
                                       state.video_profile.get().value_or(golive::VideoProfile{}));
    // Marks the movers as if they had moved, in the plan's input only: `config` and the running
    // state stay as they are if the answer is no.
    for (auto& row : input.destinations) {
      if (std::find(moving.begin(), moving.end(), row.id) != moving.end()) row.on_lighter_route = true;
    }
    const auto plan = golive::plan_encode_groups(input);
    std::vector<golive::BudgetEncode> encodes;
    const auto live = state.live_groups.get();
    // What runs now counts at its running quality, even a group the new plan no longer has. The
    // plan then adds only groups that aren't live yet: with `main` live and a plan of `main` and a
    // lighter group, two encodes are counted, not three.
    for (const auto& [name, g] : live) {
      encodes.push_back({g.name, g.quality.width, g.quality.height, g.quality.fps, g.renditions, false});
    }
    for (const auto& g : plan.groups) {
      if (live.contains(g.id)) continue;
      encodes.push_back({g.id, g.quality.width, g.quality.height, g.quality.fps, g.renditions, g.twitch_profile});
    }
    const auto fit = golive::check_encode_budget(encodes, input.main_profile, input.budget);
    // Both the plan's own budget and the sum with the live groups must hold. The last condition
    // catches a plan that fits only because it didn't give a mover the lighter stream.
    co_return plan.budget.status != golive::BudgetStatus::Over && fit.status != golive::BudgetStatus::Over &&
        std::all_of(moving.begin(), moving.end(), [&](const std::string& id) {
          auto it = plan.destinations.find(id);
          return it != plan.destinations.end() && it->second.light;
        });
  }
  const bool enhanced = std::any_of(config.destinations.begin(), config.destinations.end(),
                                    [](const DestinationConfig& d) { return d.enabled && d.enhanced; });
  auto asking = host.encode_budget(std::nullopt, enhanced, true);
  auto budget = co_await std::move(asking);
  // Only a clear "over" refuses. No answer, an answer that isn't an object, or one without a level
  // lets the move go on.
  co_return !(budget && budget->is_object() && budget->contains("level") && (*budget)["level"] == "over");
}

}  // namespace

async::Task<void> supervise_lighter_routes(EngineRef engine, std::chrono::steady_clock::time_point now) {
  GoLiveState& state = engine->golive();
  // Tries once instead of waiting, so a busy lock costs this tick and doesn't hold up the caller.
  auto guard = state.golive_lock.try_lock();
  if (!guard) co_return;
  auto host = studio_host_if_present(*engine);
  if (!host) co_return;
  auto asking = host->group_status();
  if (!main_output_streams(co_await std::move(asking))) co_return;
  if (state.running.read([](const auto& running) { return running.empty(); })) co_return;

  const auto config = golive_config_clone(state);
  // A clock before 1970 is raised to 0 first, since a negative value would turn into a huge
  // unsigned one.
  const auto now_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(0, base::now_unix_ms()));
  const auto profile = state.video_profile.get().value_or(golive::VideoProfile{});
  const auto plan = plan_for_current_state(*engine);
  const bool whip = std::any_of(config.destinations.begin(), config.destinations.end(),
                                [&](const DestinationConfig& d) { return d.enabled && whip_simulcast_enabled(config, d); });
  const auto light = golive::light_quality(golive::main_canvas_profile(profile), whip);

  std::vector<std::pair<golive::DestinationSample, std::shared_ptr<golive::MediaHub>>> candidates;
  std::vector<std::pair<std::string, golive::DestinationStatus>> statuses;
  // Only copies are taken inside the callback; the config, plan and hub lookups follow outside it.
  // Destinations already flagged `light` give no sample.
  state.running.update([&](auto& running) {
    for (auto& [id, r] : running) {
      if (!r.light) statuses.emplace_back(id, r.status.get());
    }
  });
  for (const auto& [id, status] : statuses) {
    const DestinationConfig* d = find_destination(config, id);
    if (d == nullptr || d->canvas != DestinationCanvas::Main || is_direct_address(*d) || uses_light_stream(*d)) {
      continue;
    }
    if (d->kind == golive::DestinationKind::Twitch && d->enhanced) continue;
    const auto p = plan.destinations.find(id);
    // Moving must save something: with a lighter stream of 2,500 kbit/s, a destination planned at
    // 2,500 is left out and one at 6,000 goes on. One that the plan doesn't know goes on too.
    if (p != plan.destinations.end() && p->second.quality.kbps <= light.kbps) continue;
    if (!std::holds_alternative<golive::destination_state::Live>(status.state)) continue;
    // A start time ahead of the clock gives 0 ms instead of wrapping around. The last 0 is the
    // expected rate, filled in from the hub below.
    golive::DestinationSample sample{id, status.dropped, now_ms > status.since_ms ? now_ms - status.since_ms : 0,
                                     status.kbps, 0};
    candidates.emplace_back(std::move(sample), destination_feed_group(state, *d, &plan).hub);
  }
  std::vector<golive::DestinationSample> samples;
  for (auto& [sample, hub] : candidates) {
    // The yardstick is what really comes into the hub, not the configured bitrate, so a weak
    // source doesn't make its destinations look slow.
    sample.expected_kbps = golive::hub_stream_stats(*hub).kbps;
    samples.push_back(sample);
  }
  auto decisions = state.route_tracker.update([&](golive::RouteWatch& t) {
    return golive::route_step(t, now, samples, config.advanced.rules.slow_pct);
  });

  std::vector<std::string> moving;
  for (const auto& d : decisions) {
    if (const auto* to = std::get_if<ra::TakeLighter>(&d)) moving.push_back(to->id);
  }
  // The movers are judged together: one refusal keeps all of them on the full stream, while any
  // `TryFull` decisions of the same tick still go ahead.
  if (!moving.empty()) {
    auto checking = light_encode_fits(*engine, *host, config, moving);
    if (!co_await std::move(checking)) {
      for (const auto& id : moving) {
        // The tracker has already noted the move; without this it would go on treating the
        // destination as being on the lighter stream.
        state.route_tracker.update([&](golive::RouteWatch& t) { golive::forget_route_state(t, id); });
        base::log_info(kLog, "Go live: kept destination on current stream because encode budget is full dest={}", id);
      }
      std::erase_if(decisions,
                    [](const golive::RouteAction& a) { return std::holds_alternative<ra::TakeLighter>(a); });
    }
  }
  for (const auto& d : decisions) {
    if (const auto* to = std::get_if<ra::TakeLighter>(&d)) {
      base::log_info(kLog, "Go live: a slow route takes the lighter stream dest={} wait_s={}", to->id,
                     to->hold.count());
    } else {
      // Anything but `TakeLighter` is read as `TryFull`; a third kind of action would make
      // `std::get` throw here.
      base::log_info(kLog, "Go live: trying the full stream again dest={}", std::get<ra::TryFull>(d).id);
    }
  }
  if (decisions.empty()) co_return;
  auto reconcile = golive_reconcile(engine, *guard);
  co_await std::move(reconcile);
}

}  // namespace corvalith::engine
