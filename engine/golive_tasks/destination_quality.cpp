/*
 * Changes one destination's quality or its lighter copy and saves the configuration, or returns
 * the reason it can't. set_destination_light turns an on/off request into a quality and hands it
 * to switch_destination_quality, which makes the checks and the save under the engine state lock.
 * A custom quality for an enabled destination is also planned before and after the change, to see
 * whether it would need a new encode over the budget. Both operations return the configuration
 * unchanged when there is nothing to do.
 */
#include "engine/golive_tasks/destination_quality.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio_host/golive_plan_state.hpp"
#include "engine/studio_host/studio_encode_budget.hpp"
#include "engine/studio_host/studio_output_settings.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/quality_resolution.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationQuality;
using golive::GoLiveConfig;

EngineError needs_new_encode(std::string message, std::string hint) {
  return {EngineError::Record{{ErrorKind::Unavailable, "golive_needs_new_encode", std::move(message), std::move(hint)}}};
}

// The group a plan gives the destination, and whether another destination shares it.
struct Placement {
  std::string group;
  bool shared = false;
};
// Gives nullopt for a destination the plan left out, which is different from one that is alone in
// its group.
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
  const auto budget = encode_budget_input(engine);
  // Both plans use the same budget input and output settings, so the changed configuration
  // accounts for the difference between them.
  const auto old_plan = golive::plan_encode_groups(plan_input_for_config(engine, before, budget, output));
  auto new_input = plan_input_for_config(engine, after, budget, output);
  for (auto& row : new_input.destinations) {
    // The changed destination is planned off the lighter route, so its group comes from the
    // requested quality.
    if (row.id == id) row.on_lighter_route = false;
  }
  const auto new_plan = golive::plan_encode_groups(new_input);
  const auto now = placement_in(new_plan, id);
  // A destination left out of the new plan adds no encode, so there is nothing to refuse.
  if (!now) return std::nullopt;
  bool joins_existing = false;
  for (const auto& g : old_plan.groups) {
    if (g.id != now->group) continue;
    // The destination itself doesn't count. If the old group held only this one, no other
    // destination already pays for that encode.
    joins_existing = std::ranges::any_of(g.members, [&](const auto& m) { return m != id; });
  }
  const auto was = placement_in(old_plan, id);
  // Group ids are compared across the two plans. If B already has group X and A moves into X, A
  // shares B's encode and passes; if A was in X before, nothing new is opened. Both pass even when
  // the budget is already over.
  if (joins_existing || (was && was->group == now->group)) return std::nullopt;
  if (new_plan.budget.status != golive::BudgetStatus::Over) return std::nullopt;
  return EngineError{EngineError::Record{
      {ErrorKind::Unavailable, "encode_budget_exceeded",
       new_plan.budget.note.value_or("This quality would exceed your computer's encode limit."),
       "Lower main quality, pick a quality shared with another destination, or keep more destinations on Same as main."}}};
}

}  // namespace

EngineError quality_refusal_error(golive::QualityRefusal refusal) {
  // An invalid request carries only its message; the refusal's code and hint are used just for the
  // Unavailable kind below.
  if (refusal.invalid) return EngineError::invalid(std::move(refusal.message));
  return {EngineError::Record{
      {ErrorKind::Unavailable, std::move(refusal.code), std::move(refusal.message), std::move(refusal.hint)}}};
}

async::Task<EngineResult<GoLiveConfig>> switch_destination_quality(Engine& engine, std::string id,
                                                                   DestinationQuality requested,
                                                                   std::uint8_t light_request) {
  GoLiveState& state = engine.golive();
  auto reading = read_studio_output_settings(engine);
  // The settings and the Studio report are awaited before the lock is taken, so other holders of
  // the lock don't wait for them.
  const golive::VideoProfile output = co_await std::move(reading);
  auto refreshing = refresh_studio_output_info(engine);
  co_await std::move(refreshing);
  std::optional<std::string> os;
  golive::VerticalCanvasSize vertical_canvas;
  if (const auto info = state.output_info.get()) {
    os = info->os;
    if (info->vertical_on) vertical_canvas = std::pair{info->vertical_width, info->vertical_height};
  }

  // Held to the save: the checks and the save see one configuration.
  auto locking = lock_engine_state(engine);
  const auto held = co_await std::move(locking);
  const auto standbys = state.failover.get().standbys;
  // Must stay below the lock. A clone taken earlier could miss another save, and saving it would
  // undo that change.
  const GoLiveConfig config = golive_config_clone(state);
  const auto found = std::ranges::find(config.destinations, id, &golive::DestinationConfig::id);
  if (found == config.destinations.end()) co_return std::unexpected(EngineError::not_found("destination"));
  // Refers into config, which stays unchanged to the end; the edit is made on a separate copy.
  const golive::DestinationConfig& d = *found;
  if (auto refused = golive::destination_quality_locked(d, requested, config.vertical_source == golive::VerticalSource::Cut)) {
    co_return std::unexpected(quality_refusal_error(std::move(*refused)));
  }
  // A destination switched off in the configuration can still count as enabled through the
  // failover standbys.
  const bool enabled = d.enabled || destination_is_enabled(config, standbys, d);
  const bool live = any_hub_live(state);
  const bool studio = state.studio_outputs_on.load();
  const bool ignore = config.advanced.ignore_service_limits;
  const auto light_quality = golive::light_quality_for_obs(d, output, ignore, light_request, enabled && live && !studio);
  // Only the lowest bit is saved as the light flag; the whole value goes to light_quality_for_obs.
  const bool light = (light_request & 1U) != 0;
  // Comes before the live refusals, so asking again for what is already set succeeds during a
  // stream. The second case also returns the configuration as it was, even when the light flags
  // differ.
  if ((d.quality == requested && d.light == light) ||
      (light_quality && DestinationQuality(*light_quality) == requested)) {
    co_return config;
  }
  // A disabled destination, or one with no live hub, passes here and can be changed.
  if (enabled && live && !studio) {
    co_return std::unexpected(needs_new_encode(
        "Stop and start the stream again to change a destination's quality while streaming from OBS.",
        "Stop and start the stream in OBS again, or switch to Corvalith Studio for live per-destination switching."));
  }
  if (auto refused = golive::validate_custom_quality(d, requested, ignore, output, os, vertical_canvas)) {
    co_return std::unexpected(quality_refusal_error(std::move(*refused)));
  }
  // The Studio can't open a second encode beside a running one yet, so a
  // sending destination keeps its quality until the next stream.
  if (enabled && live) {
    // Reached only with the Studio's outputs on, since a live stream without them was refused
    // above. A custom quality that breaks a limit has already had its own, more exact refusal.
    co_return std::unexpected(needs_new_encode("This host doesn't support live multi-encode switching.",
                                               "Stop and start the stream again to apply this quality."));
  }

  GoLiveConfig to_save = config;
  // Looked up again because d points into the untouched config. The search can't fail: to_save is
  // a copy of the list in which the id was just found.
  auto& changed = *std::ranges::find(to_save.destinations, id, &golive::DestinationConfig::id);
  changed.quality = requested;
  changed.light = light;
  // Same as main and disabled destinations skip the budget check.
  if (enabled && std::holds_alternative<golive::CustomQuality>(requested)) {
    if (auto refused = over_budget(engine, config, to_save, id, output)) co_return std::unexpected(std::move(*refused));
  }
  auto saving = save_golive_config(engine, to_save);
  // After a failed save the caller gets the error and never the edited copy.
  if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  co_return to_save;
}

async::Task<EngineResult<GoLiveConfig>> set_destination_light(Engine& engine, std::string id, bool on) {
  GoLiveState& state = engine.golive();
  auto reading = read_studio_output_settings(engine);
  const golive::VideoProfile output = co_await std::move(reading);
  // This copy serves only the checks made here. switch_destination_quality clones the
  // configuration again under the lock and saves that one.
  GoLiveConfig config = golive_config_clone(state);
  const auto found = std::ranges::find(config.destinations, id, &golive::DestinationConfig::id);
  if (found == config.destinations.end()) co_return std::unexpected(EngineError::not_found("destination"));
  const golive::DestinationConfig d = *found;
  if (on && d.canvas == golive::DestinationCanvas::Vertical) {
    co_return std::unexpected(EngineError::invalid("light: the vertical stream has no lighter copy."));
  }
  if (on && is_direct_address(d)) co_return std::unexpected(quality_refusal_error(golive::direct_server_lock()));
  const bool running = state.running.update([&](const auto& r) { return r.contains(id); });
  const bool custom = std::holds_alternative<golive::CustomQuality>(d.quality);
  // Turning on is finished only when the flag and a custom quality are both present; a flag with
  // Same as main goes on to get its quality. Turning off goes on for a running destination even
  // when the flag is already clear.
  if ((on && d.light && custom) || (!on && !d.light && !running)) co_return config;

  // Turning the light off also replaces a custom quality with Same as main.
  DestinationQuality quality = golive::SameAsMain{};
  if (on) {
    const bool ignore = config.advanced.ignore_service_limits;
    std::optional<golive::PlatformLimits> limits;
    // The limits stay empty when service limits are ignored or for Twitch with its enhanced flag
    // set; light_quality_for_limits then gets no platform cap.
    if (!ignore && !(d.kind == golive::DestinationKind::Twitch && d.enhanced)) {
      limits = golive::platform_stream_limits(d.kind, d.brand ? std::optional<std::string_view>(*d.brand) : std::nullopt,
                                              false);
    }
    quality = golive::light_quality_for_limits(golive::main_canvas_profile(output), limits, ignore);
  }
  // id is moved away here, so every lookup by id has to come before this call.
  auto switching = switch_destination_quality(engine, std::move(id), std::move(quality),
                                               on ? golive::kLightOn : golive::kLightOff);
  co_return co_await std::move(switching);
}

}  // namespace corvalith::engine
