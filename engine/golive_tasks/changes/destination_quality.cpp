/*
 * Changes one destination's quality and saves it, or hands the change to the live switch when the
 * destination is on air from the Studio. The checks run twice: first without the switch lock for a
 * quick refusal, then under the switch, go-live and engine state locks, because another switch may
 * have changed the config during the wait. What the live switch doesn't settle is checked against
 * the encode budget and saved here. Switching the lighter copy on or off works out a quality and
 * goes the same way.
 */
#include "engine/golive_tasks/changes/destination_quality.hpp"
#include "golive/plan/budget_texts.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive_tasks/changes/live_quality_switch.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"
#include "golive/health/route_watch.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/encodes/studio_output_settings.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/quality_resolution.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationQuality;
using golive::GoLiveConfig;

// Used twice: by the checks, and again just before a live switch in case the Studio's outputs have
// gone off since.
EngineError from_obs_refusal() {
  return {EngineError::Record{
      {ErrorKind::Unavailable, "golive_needs_new_encode",
       "Stop and start the stream again to change a destination's quality while streaming from OBS.",
       "Stop and start the stream in OBS again, or switch to Corvalith Studio for live per-destination switching."}}};
}

// The group a plan gives the destination, and whether another destination shares it.
struct Placement {
  std::string group;
  bool shared = false;
};
// Empty when the plan has no place for the destination; the budget check then has nothing to
// refuse.
std::optional<Placement> placement_in(const golive::EncodePlan& plan, const std::string& id) {
  const auto it = plan.destinations.find(id);
  if (it == plan.destinations.end()) return std::nullopt;
  Placement out{it->second.group_id, false};
  for (const auto& g : plan.groups) {
    if (g.id == out.group) out.shared = std::ranges::any_of(g.members, [&](const auto& m) { return m != id; });
  }
  return out;
}

// A quality of its own that needs an encode of its own, over this computer's budget.
std::optional<EngineError> over_budget(const Engine& engine, const GoLiveConfig& before, const GoLiveConfig& after,
                                       const std::string& id, const golive::VideoProfile& output) {
  // Both plans use the same budget and output, so they differ only by the requested change.
  const auto budget = encode_budget_input(engine);
  const auto old_plan = golive::plan_encode_groups(plan_input_for_config(engine, before, budget, output));
  auto new_input = plan_input_for_config(engine, after, budget, output);
  // The new plan must count the requested quality, not the lighter route the destination may be on
  // now; a saved change forgets that route too.
  for (auto& row : new_input.destinations) {
    if (row.id == id) row.on_lighter_route = false;
  }
  const auto new_plan = golive::plan_encode_groups(new_input);
  const auto now = placement_in(new_plan, id);
  if (!now) return std::nullopt;
  bool joins_existing = false;
  // Looks for the destination's new group among the old ones. If b moves to a quality that a
  // already has, the group exists with a in it, and b adds no encode.
  for (const auto& g : old_plan.groups) {
    if (g.id != now->group) continue;
    joins_existing = std::ranges::any_of(g.members, [&](const auto& m) { return m != id; });
  }
  const auto was = placement_in(old_plan, id);
  // Staying in its own group adds no encode either. Both cases pass before the budget is looked
  // at, so a plan that is already over doesn't block a change that costs nothing.
  if (joins_existing || (was && was->group == now->group)) return std::nullopt;
  if (new_plan.budget.status != golive::BudgetStatus::Over) return std::nullopt;
  return EngineError{EngineError::Record{
      {ErrorKind::Unavailable, "encode_budget_exceeded",
       new_plan.budget.note.value_or(std::string(golive::quality_over_encode_limit_text())),
       "Lower main quality, pick a quality shared with another destination, or keep more destinations on Same as main."}}};
}

}  // namespace

// An invalid request keeps only its message; the code and hint are passed on for the other
// refusals.
EngineError quality_refusal_error(golive::QualityRefusal refusal) {
  if (refusal.invalid) return EngineError::invalid(std::move(refusal.message));
  return {EngineError::Record{
      {ErrorKind::Unavailable, std::move(refusal.code), std::move(refusal.message), std::move(refusal.hint)}}};
}

namespace {

// What the checks found, under the engine settings lock.
struct Checked {
  // A copy taken during the check: returned as it is when nothing changes, otherwise the base of
  // what is saved.
  GoLiveConfig config;
  // Also true for a destination that is switched off itself but counts as enabled through the
  // failover standbys.
  bool enabled = false;
  // Whether any hub is live, not whether this destination is sending.
  bool live = false;
  bool studio = false;
  bool unchanged = false;  // asks for what the destination has: nothing to do
};

// The Studio's outputs and this computer as the checks read them.
struct OutputFacts {
  golive::VideoProfile output;
  // Stays empty when no output info is known.
  std::optional<std::string> os;
  // Set only while the vertical output is on.
  golive::VerticalCanvasSize vertical_canvas;
};

// The result of the refresh is dropped on purpose: if it fails, the info already held is used, or
// none. Both callers run this before taking the engine state lock, so the lock isn't held during
// these reads.
async::Task<OutputFacts> read_output_facts(Engine& engine) {
  OutputFacts f;
  auto reading = read_studio_output_settings(engine);
  f.output = co_await std::move(reading);
  auto refreshing = refresh_studio_output_info(engine);
  (void)co_await std::move(refreshing);
  if (const auto info = engine.golive().output_info.get()) {
    f.os = info->os;
    if (info->vertical_on) f.vertical_canvas = std::pair{info->vertical_width, info->vertical_height};
  }
  co_return f;
}

// Has no await, so it runs in one go under the caller's lock. The order counts: a request for what
// the destination already has is answered before the OBS refusal, so it succeeds even while OBS
// streams.
EngineResult<Checked> check_change(GoLiveState& state, const std::string& id, const DestinationQuality& requested,
                                   std::uint8_t light_request, const OutputFacts& facts) {
  // On a lighter route or paused, the destination isn't sending what its config says, so asking
  // for the saved quality again is a real change.
  const bool overridden =
      state.route_tracker.read([&](const golive::RouteWatch& t) { return golive::route_on_lighter(t, id); }) ||
      state.paused.read([&](const auto& paused) { return paused.contains(id); });
  const auto standbys = state.failover.get().standbys;
  Checked c{golive_config_clone(state)};
  const auto found = std::ranges::find(c.config.destinations, id, &golive::DestinationConfig::id);
  if (found == c.config.destinations.end()) return std::unexpected(EngineError::not_found("destination"));
  // Refers into c.config, so c must stay where it is while d is in use.
  const golive::DestinationConfig& d = *found;
  if (auto refused =
          golive::destination_quality_locked(d, requested, c.config.vertical_source == golive::VerticalSource::Cut)) {
    return std::unexpected(quality_refusal_error(std::move(*refused)));
  }
  c.enabled = d.enabled || destination_is_enabled(c.config, standbys, d);
  c.live = any_hub_live(state);
  c.studio = state.studio_outputs_on.load();
  const bool ignore = c.config.advanced.ignore_service_limits;
  const auto light_quality =
      golive::light_quality_for_obs(d, facts.output, ignore, light_request, c.enabled && c.live && !c.studio);
  const bool light = (light_request & 1U) != 0;
  // With SameAsMain saved and light off, asking for just that ends here without a save. If the
  // destination is paused, the same request goes on.
  if (!overridden && ((d.quality == requested && d.light == light) ||
                      (light_quality && DestinationQuality(*light_quality) == requested))) {
    c.unchanged = true;
    return c;
  }
  if (c.enabled && c.live && !c.studio) return std::unexpected(from_obs_refusal());
  if (auto refused = golive::validate_custom_quality(d, requested, ignore, facts.output, facts.os, facts.vertical_canvas)) {
    return std::unexpected(quality_refusal_error(std::move(*refused)));
  }
  return c;
}

EngineError in_progress() { return EngineError::conflict("A quality switch is already in progress for this destination."); }

}  // namespace

// The locks are taken in the order switch, go-live, engine state. The id and quality are held by
// value because the coroutine suspends many times; the engine must outlive it.
async::Task<EngineResult<GoLiveConfig>> switch_destination_quality(Engine& engine, std::string id,
                                                                   DestinationQuality requested,
                                                                   std::uint8_t light_request) {
  GoLiveState& state = engine.golive();
  // Only an early answer. Another switch can register during the awaits below, so the result of
  // enter decides.
  if (quality_switch_running(state, id)) co_return std::unexpected(in_progress());
  QualitySwitch cells{new_signal_cell(), new_signal_cell(), false};
  QualitySwitchRegistration registration(state, id);
  const bool light = (light_request & 1U) != 0;

  // First checks, without the switch lock: a refusal needn't wait behind another switch.
  {
    auto reading = read_output_facts(engine);
    const OutputFacts facts = co_await std::move(reading);
    auto locking = lock_engine_state(engine);
    const auto held = co_await std::move(locking);
    auto checked = check_change(state, id, requested, light_request, facts);
    if (!checked) co_return std::unexpected(std::move(checked.error()));
    if (checked->unchanged) co_return std::move(checked->config);
    // Registered before the wait for the locks, so the switch can already be cancelled while it
    // queues.
    if (checked->enabled && checked->live && !registration.enter(cells)) co_return std::unexpected(in_progress());
  }

  // Again under the switch lock and the go-live lock, against the state the switch before left.
  auto switch_locking = state.switch_lock.lock();
  const auto switch_held = co_await std::move(switch_locking);
  auto golive_locking = state.golive_lock.lock();
  auto golive_held = co_await std::move(golive_locking);
  auto retiring = stop_retired_switch_groups(engine);
  co_await std::move(retiring);
  // The wait for the locks can be long. A cancel or stop fired meanwhile ends the switch before
  // any config is saved.
  if (cells.cancel.get() || cells.stop.get()) {
    co_return std::unexpected(EngineError{EngineError::Record{
        {ErrorKind::Unavailable, "golive_switch_cancelled",
         "The stream stopped or the destination changed before the quality switch completed.",
         "Start streaming again to apply the new quality."}}});
  }
  auto reading = read_output_facts(engine);
  const OutputFacts facts = co_await std::move(reading);
  auto locking = lock_engine_state(engine);
  auto held = co_await std::move(locking);
  // The switch before may have set this very quality, and then the second check finds nothing left
  // to do.
  auto checked = check_change(state, id, requested, light_request, facts);
  if (!checked) co_return std::unexpected(std::move(checked.error()));
  if (checked->unchanged) co_return std::move(checked->config);
  const GoLiveConfig& config = checked->config;
  const auto* d = find_destination(config, id);

  // The Studio sends a direct server's stream itself, from the main picture: nothing to move.
  if (checked->enabled && checked->live && !is_direct_address(*d)) {
    // The engine state lock is let go for the live switch, while the switch and go-live locks stay
    // held.
    held.unlock();
    if (!state.studio_outputs_on.load()) co_return std::unexpected(from_obs_refusal());
    // Needed when the stream went on air after the first check, which then didn't register the
    // switch.
    if (!registration.enter(cells)) co_return std::unexpected(in_progress());
    auto switching = run_live_quality_switch(engine.shared_from_this(), golive_held, registration,
                                             {id, requested, light, facts.output, cells});
    auto switched = co_await std::move(switching);
    // Three outcomes: an error is passed on, a config means the live switch did the work, and an
    // empty result falls through to the plain save below.
    if (!switched) co_return std::unexpected(std::move(switched.error()));
    if (*switched) co_return std::move(**switched);
    auto relocking = lock_engine_state(engine);
    held = co_await std::move(relocking);
  }

  GoLiveConfig to_save = config;
  // Can't miss, since the check found this id in the same config.
  auto& changed = *std::ranges::find(to_save.destinations, id, &golive::DestinationConfig::id);
  changed.quality = requested;
  changed.light = light;
  // SameAsMain asks for no quality of its own, and a destination that is off is saved without this
  // budget check.
  if (checked->enabled && std::holds_alternative<golive::CustomQuality>(requested)) {
    if (auto refused = over_budget(engine, config, to_save, id, facts.output)) {
      co_return std::unexpected(std::move(*refused));
    }
  }
  auto saving = save_golive_config(engine, to_save);
  if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  // Only after a successful save: if saving fails, the route state stays as it was.
  state.route_tracker.update([&](golive::RouteWatch& t) { golive::forget_route_state(t, id); });
  co_return to_save;
}

// Reads the config without the engine state lock, for early answers and to work out the quality.
// The real checks follow in switch_destination_quality.
async::Task<EngineResult<GoLiveConfig>> set_destination_light(Engine& engine, std::string id, bool on) {
  GoLiveState& state = engine.golive();
  auto reading = read_studio_output_settings(engine);
  const golive::VideoProfile output = co_await std::move(reading);
  GoLiveConfig config = golive_config_clone(state);
  const auto found = std::ranges::find(config.destinations, id, &golive::DestinationConfig::id);
  if (found == config.destinations.end()) co_return std::unexpected(EngineError::not_found("destination"));
  const golive::DestinationConfig d = *found;
  // Only switching on is refused, here and for a direct server, so a light flag that is already
  // set can still be cleared.
  if (on && d.canvas == golive::DestinationCanvas::Vertical) {
    co_return std::unexpected(EngineError::invalid("light: the vertical stream has no lighter copy."));
  }
  if (on && is_direct_address(d)) co_return std::unexpected(quality_refusal_error(golive::direct_server_lock()));
  const bool running = state.running.update([&](const auto& r) { return r.contains(id); });
  const bool custom = std::holds_alternative<golive::CustomQuality>(d.quality);
  // Off while already off ends here only if the destination isn't running. A running one goes on,
  // because the later checks also look at a lighter route or a pause.
  if ((on && d.light && custom) || (!on && !d.light && !running)) co_return config;

  // Off means the main stream's quality, also if the destination had a custom one before: that one
  // isn't brought back.
  DestinationQuality quality = golive::SameAsMain{};
  if (on) {
    const bool ignore = config.advanced.ignore_service_limits;
    std::optional<golive::PlatformLimits> limits;
    // Without limits, the lighter quality is worked out from the main picture alone.
    if (!ignore && !(d.kind == golive::DestinationKind::Twitch && d.enhanced)) {
      limits = golive::platform_stream_limits(d.kind, d.brand ? std::optional<std::string_view>(*d.brand) : std::nullopt,
                                              false);
    }
    quality = golive::light_quality_for_limits(golive::main_canvas_profile(output), limits, ignore);
  }
  auto switching = switch_destination_quality(engine, std::move(id), std::move(quality),
                                               on ? golive::kLightOn : golive::kLightOff);
  co_return co_await std::move(switching);
}

}  // namespace corvalith::engine
