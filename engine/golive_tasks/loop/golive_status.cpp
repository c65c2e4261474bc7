/*
 * Takes a snapshot of the go-live state and sends it as a JSON event on the live bus. The view
 * copies settings, hubs, health, pauses and blocks out of the shared state one after another,
 * works out an encode plan for display, and then fills one row per configured destination in the
 * order of the settings. That order matters, because the plan's input is looked up by row
 * position. Building the view isn't purely a read: it also prunes the platform rule monitors down
 * to the destinations switched on now.
 */
#include "engine/golive_tasks/loop/golive_status.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/json/value.hpp"
#include "base/time.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/golive/canvas_stream_header.hpp"
#include "engine/golive/destination_platform.hpp"
#include "engine/golive/ffmpeg_status.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/main_stream_reasons.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive_tasks/loop/platform_rule_monitors.hpp"
#include "engine/golive_tasks/reach/upload_protection_rule.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/health/route_watch.hpp"
#include "golive/limits/platform_limits.hpp"

namespace corvalith::engine {

namespace {

// The designated initialisers have to follow the order in which `ResolvedQuality` declares its
// fields, so a new field goes in at its declared place.
golive::ResolvedQuality resolved_of(const golive::DestinationPlan& p) {
  return {.width = p.quality.width,
          .height = p.quality.height,
          .fps = p.quality.fps,
          .kbps = p.quality.kbps,
          .codec = p.quality.codec,
          .audio_kbps = p.quality.audio_kbps,
          .auto_fitted = p.auto_fitted,
          .separate_encode = p.separate_encode,
          .group_id = p.group_id,
          .shared_with = p.shared_with};
}

// A destination the plan leaves out still shows what it would get.
golive::DestinationPlan plan_entry(const golive::EncodePlan& plan, const golive::PlanInput& input, std::size_t index) {
  // `index` is a position in the input's destinations and isn't checked here, so it must be below
  // their count.
  const auto& row = input.destinations[index];
  if (const auto it = plan.destinations.find(row.id); it != plan.destinations.end()) return it->second;
  // Planned on its own, but with the same profiles, limit setting and main encode as the whole
  // plan, so its figures follow the same inputs as its neighbours'.
  return golive::plan_single_destination(input.main_profile, input.vertical_profile, input.vertical_from_cut, row,
                                         input.ignore_service_limits, input.main_encode);
}

golive::EncodeGroupView group_view(const golive::PlannedGroup& g) {
  return {.id = g.id,
          .canvas = g.quality.canvas,
          .width = g.quality.width,
          .height = g.quality.height,
          .fps = g.quality.fps,
          .kbps = g.quality.kbps,
          .codec = g.quality.codec,
          .members = g.members};
}

// A main-picture destination of the cap's platform that takes the full stream.
bool takes_service_cap(const Engine& engine, const golive::DestinationConfig& d, const ServiceCap& cap,
                       const std::map<std::string, std::string>& blocked) {
  // The cap knows two platforms: without the Twitch flag it is taken as Kick's. With a Twitch cap,
  // a Kick destination is turned down below, and so is a Twitch one that is enhanced, vertical, on
  // a direct address or on the lighter stream.
  const auto kind = cap.twitch ? golive::DestinationKind::Twitch : golive::DestinationKind::Kick;
  return d.enabled && d.kind == kind && !d.enhanced && d.canvas == golive::DestinationCanvas::Main &&
         !is_direct_address(d) && !uses_light_stream(d) && destination_can_start(engine, d, blocked);
}

golive::CappedQuality service_cap_row(const ServiceCap& cap) {
  return {
      .kbps = cap.video_kbps,
      .summary = "Capped at " + golive::format_kbps(cap.video_kbps),
      .detail = "Held at " + cap.limits.label + "'s limit for the whole stream. Kept until you start a new stream."};
}

}  // namespace

golive::ResolvedQuality resolved_quality_for_view(const golive::EncodePlan& plan, const golive::PlanInput& input,
                                                  std::size_t index) {
  return resolved_of(plan_entry(plan, input, index));
}

GoLiveView golive_status_view(Engine& engine) {
  GoLiveState& state = engine.golive();
  const auto config = golive_config_clone(state);
  GoLiveView view;
  view.ingest = state.ingest_address.get();
  const auto hubs = list_hubs(state);
  // A picture without a hub yet reads as one that never streamed.
  auto own_hub = [&](std::string_view name) {
    for (const auto& h : hubs) {
      if (h.name == name) return h.hub;
    }
    return golive::new_media_hub();
  };
  const auto main_hub = own_hub(kMainHub);
  const auto vertical_hub = own_hub(kVerticalHub);
  view.live = hub_is_live(*main_hub);
  view.stats = canvas_stream_header(hubs, state, *main_hub, false, false);
  view.vertical_live = hub_is_live(*vertical_hub);
  view.vertical_stats = canvas_stream_header(hubs, state, *vertical_hub, true, true);
  view.main_failure = main_failure_reason(state);
  // Asked only when there is no failure, so the view never carries both a failure and a reconnect
  // reason.
  if (!view.main_failure) view.main_reconnect = main_reconnect_reason(state);
  auto health = state.running.update([](auto& running) {
    std::map<std::string, golive::DestinationStatus> out;
    for (auto& [id, r] : running) out.emplace(id, r.status.get());
    return out;
  });
  const auto failures = state.failures.get();
  const auto pause_reasons = state.pause_reasons.get();
  // Held back by upload protection: until when, in Unix milliseconds.
  std::map<std::string, std::uint64_t> paused_until;
  {
    const auto held = state.paused.get();
    // Resume times are on the steady clock, which has no relation to the calendar. The time left
    // is measured on it and then added to the wall clock: 90 seconds left at 1,000,000 ms gives
    // 1,090,000.
    const auto now = std::chrono::steady_clock::now();
    const auto now_ms = base::now_unix_ms();
    state.protection.read([&](const golive::UploadProtection& p) {
      // Each held destination begins with the present moment, which stays if upload protection has
      // no resume time for it.
      for (const auto& [id, d] : held) paused_until[id] = static_cast<std::uint64_t>(now_ms);
      for (const auto& e : p.paused) {
        // `state.paused` decides who is paused; an entry known only to upload protection is
        // ignored.
        if (!paused_until.contains(e.id)) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(e.resume_at - now).count();
        // A resume time already past counts as zero left, so the result is now and never a moment
        // gone by.
        paused_until[e.id] = static_cast<std::uint64_t>(now_ms + std::max<std::int64_t>(0, left));
      }
      return 0;
    });
  }
  const auto blocked = state.start_blocked_reasons.get();
  const auto key_notes = state.key_notes.get();
  const auto switching = switching_destinations(state);
  // Worked out anew for the view and never applied here, so planned qualities show even while
  // nothing streams. With no video profile stored, a default one stands in.
  const auto input = plan_input_for_config(engine, config, encode_budget_input(engine),
                                           state.video_profile.get().value_or(golive::VideoProfile{}));
  const auto plan = golive::plan_encode_groups(input);
  for (const auto& g : plan.groups) view.encode_groups.push_back(group_view(g));
  view.encode_budget = plan.budget;
  // The Studio's own single stream keeps the cap it was given at its start.
  const bool studio_streaming = state.studio_outputs_on.load() && view.live && live_group_names(state).empty();
  // Applies only while the Studio's outputs are on, the main picture is live and there are no
  // encode groups. With groups, each row shows the cap from its own plan instead.
  const auto held_to = studio_streaming ? state.stream_limit.get() : std::nullopt;
  // Only switched-on destinations are watched for the platforms' rules.
  std::map<std::string, FeedGroup> feeds;
  // Keyed by destination and group together: one that moves to another group gets a new key, and
  // its old one is no longer in the set that pruning goes by.
  std::set<FeedKey> watched;
  for (const auto& d : config.destinations) {
    if (!d.enabled) continue;
    auto feed = destination_feed_group(state, d, &plan);
    watched.emplace(d.id, feed.name);
    feeds.emplace(d.id, std::move(feed));
  }
  prune_platform_rule_monitors(state, watched);
  const auto standing_in = state.failover.read([](const Failover& f) { return f.standbys; });
  const auto route = state.route_tracker.get();
  for (const auto& d : config.destinations) {
    golive::DestinationView row;
    row.id = d.id;
    row.kind = d.kind;
    row.canvas = d.canvas;
    row.name = destination_platform_label(d);
    row.enabled = d.enabled;
    const auto platform = destination_platform(d.kind);
    // A kind without a platform has no connector to look for, so it counts as connected.
    row.connected = !platform || engine.connectors().connector_for(*platform) != nullptr;
    // The order decides what shows: a running destination's own status first, then a pause, then
    // the last failure. A destination that failed and has been started again therefore shows its
    // new status, even while the old failure is still stored.
    if (auto it = health.find(d.id); it != health.end()) {
      row.health = it->second;
    } else if (auto p = paused_until.find(d.id); p != paused_until.end()) {
      golive::DestinationStatus shown;
      const auto reason = pause_reasons.find(d.id);
      // A pause without a stored reason falls back to the general text, so the paused state always
      // has one to show.
      shown.state = golive::destination_state::Paused{
          reason != pause_reasons.end() ? reason->second : protection_pause_reason({}), p->second};
      row.health = shown;
    } else if (auto f = failures.find(d.id); f != failures.end()) {
      row.health = f->second;
    }
    if (auto b = blocked.find(d.id); b != blocked.end()) row.blocked = b->second;
    if (auto n = key_notes.find(d.id); n != key_notes.end()) row.key_note = n->second;
    row.brand = d.brand;
    if (const auto direct = d.url ? golive::direct_kind_of(*d.url) : std::nullopt) {
      row.direct = std::string(golive::direct_kind_name(*direct));
    }
    // A standby backup of a switched-on destination waits for it, or stands in for it now.
    if (const golive::DestinationConfig* primary = primary_of_backup(config, d.id); primary && primary->enabled) {
      (standing_in.contains(primary->id) ? row.backup_for : row.standby_for) = destination_platform_label(*primary);
    }
    row.lighter_for_route = golive::route_on_lighter(route, d.id);
    row.light = d.light;
    row.enhanced = d.enhanced;
    row.quality = d.quality;
    // The rows pushed so far give this destination's position: for the third one, two are in the
    // list and the index is 2. This holds only while every turn of the loop pushes exactly one row
    // and the plan input keeps the order of the settings, so a `continue` here would give later
    // rows a neighbour's quality.
    const auto row_plan = plan_entry(plan, input, view.destinations.size());
    row.capped = row_plan.cap;
    // Comes after the plan's cap so that it replaces it: the limit the running stream was given
    // outweighs what a new plan would say.
    if (held_to && takes_service_cap(engine, d, *held_to, blocked)) row.capped = service_cap_row(*held_to);
    row.quality_note = row_plan.quality_note;
    row.resolved_quality = resolved_of(row_plan);
    row.switching_quality = switching.contains(d.id);
    if (auto f = feeds.find(d.id); f != feeds.end()) {
      // Switched-off destinations have no entry in `feeds`, so they are not checked and their
      // issues and rules stay empty. The rules repeat the issues' detail texts in the same order.
      row.issues = platform_rule_findings(state, d, f->second.name, *f->second.hub);
      for (const auto& issue : row.issues) row.rules.push_back(issue.detail);
    }
    view.destinations.push_back(std::move(row));
  }
  view.protect = config.protect;
  view.aitum_ok = config.aitum_ok;
  view.cut.source = config.vertical_source;
  view.cut.config = config.cut;
  // Test and read share one callback, because `golive_shutdown` empties this slot and the run must
  // not go between the two. No run gives no state.
  view.cut.state = state.cutter.update([](std::optional<CutterRun>& run) -> std::optional<golive::CutState> {
    if (run) return run->status.get();
    return std::nullopt;
  });
  view.cut.ffmpeg = ffmpeg_status(state);
  view.upload = state.upload_measurement.get();
  view.advanced = config.advanced;
  view.auto_quality = config.auto_quality;
  return view;
}

json::Value golive_status_json(Engine& engine) { return golive_view_to_json(golive_status_view(engine)); }

// Each call rebuilds the whole view, plan included, so a frame stands on its own and a listener
// needs no earlier one to read it.
void publish_golive_status(Engine& engine) {
  engine.bus().publish_live(build_event_frame(std::nullopt, "golive", golive_status_json(engine)));
}

}  // namespace corvalith::engine
