/*
 * Works out the cap for the Studio's single stream in three steps: the strictest platform limit,
 * whether WebRTC is fed, and the two merged into one StreamCap. Applying it sends the cap to the
 * host and records it in GoLiveState only once the host accepts. A refusal raises
 * `stream_cap_retry`, which lets the refresh send again while a hub is live. When encode groups
 * run, the recorded cap is cleared and the groups are planned again instead.
 */
#include "engine/studio_host/outputs/studio_stream_cap.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "base/log.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/notice.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/limits/platform_limits.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

using golive::DestinationCanvas;
using golive::DestinationKind;

// What the refused cap was to set, for the notice.
std::string cap_wording(const std::optional<studio::StreamCap>& cap) {
  // The bitrate wins the wording: a cap of 6000 kbps that also bars B-frames reads "6000 kbps". A
  // refused lifting, where there is no cap, falls through to "the platform".
  if (cap && cap->max_kbps) return fmt::format("{} kbps", *cap->max_kbps);
  if (cap && cap->no_b_frames) return "no B-frames for WebRTC";
  return "the platform";
}

bool groups_live(const GoLiveState& state) {
  return !state.live_groups.read([](const auto& groups) { return groups.empty(); });
}

}  // namespace

// Takes copies of the configuration, blocked reasons and standbys once, then keeps the lowest
// limit among the destinations that pass every filter.
std::optional<ServiceCap> main_service_cap(const Engine& engine) {
  GoLiveState& state = engine.golive();
  const auto config = golive_config_clone(state);
  if (config.advanced.ignore_service_limits) return std::nullopt;
  const auto reasons = state.start_blocked_reasons.get();
  const auto standbys = state.failover.read([](const Failover& f) { return f.standbys; });
  // Collects the ids routed to the lighter stream, so the loop can skip them without reading the
  // tracker again. They don't take the full stream, so their limit must not hold it down.
  const auto lighter = state.route_tracker.read([&](const golive::RouteWatch& t) {
    std::set<std::string> ids;
    for (const auto& d : config.destinations) {
      if (golive::route_on_lighter(t, d.id)) ids.insert(d.id);
    }
    return ids;
  });
  std::optional<ServiceCap> strictest;
  for (const auto& d : config.destinations) {
    const bool capped = (d.kind == DestinationKind::Twitch || d.kind == DestinationKind::Kick) && !d.enhanced;
    if (!capped || d.canvas != DestinationCanvas::Main || is_direct_address(d)) continue;
    if (uses_light_stream(d) || lighter.contains(d.id)) continue;
    if (!destination_is_enabled(config, standbys, d) || !destination_can_start(engine, d, reasons)) continue;
    auto limits = golive::platform_stream_limits(d.kind, d.brand, false);
    if (!limits) continue;
    // Copied out first because `limits` is moved into the ServiceCap below.
    const std::uint32_t kbps = limits->max_kbps;
    // Strictly less keeps the earlier destination on a tie: limits of 8000, 6000 and 6000 leave
    // the second one's.
    if (!strictest || kbps < strictest->video_kbps) {
      strictest = ServiceCap{.twitch = d.kind == DestinationKind::Twitch, .limits = std::move(*limits), .video_kbps = kbps};
    }
  }
  return strictest;
}

bool main_feeds_webrtc(const Engine& engine) {
  GoLiveState& state = engine.golive();
  const auto config = golive_config_clone(state);
  const auto reasons = state.start_blocked_reasons.get();
  return std::ranges::any_of(config.destinations, [&](const golive::DestinationConfig& d) {
    if (d.canvas != DestinationCanvas::Main || !d.url || golive::direct_kind_of(*d.url) != golive::DirectKind::Whip) {
      return false;
    }
    // A backup that is itself switched off still counts while its primary is on, since it may take
    // over; it must be able to start as well.
    const golive::DestinationConfig* primary = primary_of_backup(config, d.id);
    return destination_can_start(engine, d, reasons) && (d.enabled || (primary && primary->enabled));
  });
}

// Without a limit, WebRTC alone gives a cap that only bars B-frames. With one, a limit of 6000
// kbps, 2 second keyframes and H.264 as the sole codec, without WebRTC, gives 6000, 2, true,
// false.
std::optional<studio::StreamCap> stream_cap_for(const std::optional<ServiceCap>& limit, bool webrtc) {
  if (!limit) {
    if (!webrtc) return std::nullopt;
    return studio::StreamCap{.max_kbps = std::nullopt, .keyframe_s = 0, .h264_only = false, .no_b_frames = true};
  }
  const auto& codecs = limit->limits.codecs;
  // A second codec in the list, or an empty list, leaves the codec choice open; the size test also
  // keeps `front()` off an empty list.
  const bool h264_only = codecs.size() == 1 && codecs.front() == golive::VideoCodec::H264;
  return studio::StreamCap{.max_kbps = limit->video_kbps,
                           .keyframe_s = limit->limits.keyframe_s,
                           .h264_only = h264_only,
                           .no_b_frames = webrtc};
}

// Clears only the engine's record, both halves together; the Studio isn't told, and the retry flag
// keeps its value.
void forget_stream_cap(GoLiveState& state) {
  state.stream_cap.set(std::nullopt);
  state.stream_limit.set(std::nullopt);
}

// True means there was a Studio to ask, not that it agreed: a refused cap also ends in true.
async::Task<bool> apply_studio_stream_cap(const Engine& engine) {
  GoLiveState& state = engine.golive();
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return false;
  if (groups_live(state)) {
    // The groups carry the plan's limits themselves; a refusal to lift the cap changes nothing for them.
    forget_stream_cap(state);
    auto lifting = (*host)->apply_stream_cap(std::nullopt);
    (void)co_await std::move(lifting);
    auto replanning = replan_live(engine);
    co_await std::move(replanning);
    co_return true;
  }
  auto limit = main_service_cap(engine);
  const auto cap = stream_cap_for(limit, main_feeds_webrtc(engine));
  auto asking = (*host)->apply_stream_cap(cap);
  if (auto applied = co_await std::move(asking); applied) {
    state.stream_cap_retry.store(false);
    // Written only on acceptance, so after a refusal the record still holds the last cap the
    // Studio took.
    state.stream_cap.set(cap);
    state.stream_limit.set(std::move(limit));
  } else {
    base::log_warn(kLog, "couldn't update the Studio's stream cap error={}", applied.error());
    state.stream_cap_retry.store(true);
    engine.bus().publish_live(build_notice_frame(
        Notice{.message = "This stream isn't held to its platform's limit",
               .key = "stream-cap",
               .detail = "Corvalith couldn't set " + cap_wording(cap) + " on the stream on air: " + applied.error(),
               .level = NoticeLevel::Warn}));
  }
  co_return true;
}

async::Task<bool> refresh_studio_stream_cap(const Engine& engine) {
  GoLiveState& state = engine.golive();
  // With a hub live, only a raised retry flag lets the cap through; with no hub and no groups it
  // is sent each time.
  if (groups_live(state) || (any_hub_live(state) && !state.stream_cap_retry.load())) co_return false;
  auto applying = apply_studio_stream_cap(engine);
  co_return co_await std::move(applying);
}

}  // namespace corvalith::engine
