/*
 * Gathers what the planner needs from the go-live state and asks it for the encode plan.
 * plan_for_current_state is the full path: it takes the stored config, the budget and the video
 * profile, lets plan_input_for_config add the facts about each destination, and passes the result
 * to plan_encode_groups. Nothing here changes the state.
 */
#include "engine/studio_host/encodes/golive_plan_state.hpp"

#include <optional>
#include <utility>

#include "engine/accounts/connectors.hpp"
#include "engine/engine.hpp"
#include "engine/golive/destination_platform.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/encodes/encode_budget_estimate.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/direct/whip_address.hpp"
#include "golive/plan/twitch_eb_tracks.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

bool destination_can_start(const Engine& engine, const golive::DestinationConfig& d,
                           const std::map<std::string, std::string>& blocked) {
  if (blocked.contains(d.id)) return false;
  // For a platform destination the connector alone decides; its address and stored key are not
  // looked at.
  if (const auto platform = destination_platform(d.kind)) return engine.connectors().connector_for(*platform) != nullptr;
  if (!d.url) return false;
  if (const auto direct = golive::direct_kind_of(*d.url)) {
    // A WHIP address is a web address, not an SRT or RIST target.
    if (*direct == golive::DirectKind::Whip) return golive::check_whip_address(*d.url).has_value();
    return golive::parse_direct_target(*d.url).has_value();
  }
  if (!golive::parse_rtmp_server_url(*d.url)) return false;
  const auto key = engine.secrets().get(destination_key_entry(d.id));
  // All three must hold: the lookup gave a result, the result holds a key, and the key isn't
  // empty.
  return key && *key && !(*key)->empty();
}

golive::EncodeBudgetInput encode_budget_input(const Engine& engine) {
  GoLiveState& state = engine.golive();
  const auto info = state.output_info.get();
  // A default input stands for an unknown budget, so the plan can still be made before the Studio
  // has reported.
  if (!info) return {};
  const auto bench = engine.studio().bench();
  const bool auto_quality = golive_config_clone(state).auto_quality;
  return plan_budget_of(estimate_encode_budget(machine_info_of(*info), bench, auto_quality));
}

golive::PlanInput plan_input_for_config(const Engine& engine, const golive::GoLiveConfig& config,
                                        golive::EncodeBudgetInput budget, const golive::VideoProfile& profile) {
  GoLiveState& state = engine.golive();
  PlanSources s;
  s.config = config;
  s.profile = profile;
  s.budget = std::move(budget);
  // One copy serves the whole loop below, so the destinations are judged against the same set of
  // reasons even if it changes meanwhile.
  const auto blocked = state.start_blocked_reasons.get();
  s.standing_in = state.failover.get().standbys;
  // The versions Twitch asked this stream for ride on the main encode.
  if (const auto eb = state.twitch_eb_config.get()) {
    // Without a Twitch configuration main_encode keeps its default.
    s.main_encode = golive::studio_encode_profile(eb->qualities, golive::main_canvas_profile(profile));
  }
  // The callback only reads the tracker and fills a local set. Keep calls that read other state
  // out of it, so that no second lock is taken while this one is held.
  state.route_tracker.read([&](const golive::RouteWatch& t) {
    for (const auto& d : config.destinations) {
      if (golive::route_on_lighter(t, d.id)) s.lighter_route.insert(d.id);
    }
    return 0;
  });
  // Without a report the canvas facts stay unset, which is not the same as a canvas reported as
  // off.
  if (const auto info = state.output_info.get()) {
    s.vertical_canvas = VerticalCanvasFacts{.on = info->vertical_on,
                                            .size = std::pair{info->vertical_width, info->vertical_height}};
  }
  for (const auto& d : config.destinations) {
    // Runs after the tracker is let go, because this check goes to the connectors and the stored
    // secrets.
    if (destination_can_start(engine, d, blocked)) s.can_start.insert(d.id);
  }
  return build_plan_input(s);
}

golive::EncodePlan plan_for_current_state(const Engine& engine) {
  GoLiveState& state = engine.golive();
  // Until the Studio's video is known, the plan is made for the default profile.
  const auto profile = state.video_profile.get().value_or(golive::VideoProfile{});
  return golive::plan_encode_groups(
      plan_input_for_config(engine, golive_config_clone(state), encode_budget_input(engine), profile));
}

}  // namespace corvalith::engine
