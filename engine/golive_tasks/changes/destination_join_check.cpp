/*
 * Finds out whether a newcomer can use the encodes already running, or gives the sentence that
 * says why not. `destination_join_check` gathers the engine's state, the live hubs and the plan
 * for the proposed list into a `JoinFacts`; `join_refusal` then decides from those facts without
 * touching the engine. Its rules run in order and the first that fits settles the answer. Several
 * early ones accept the destination outright, so the platform's limits, which come last, are held
 * only against one that would take the main stream.
 */
#include "engine/golive_tasks/changes/destination_join_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <variant>

#include <fmt/format.h>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;
using golive::VideoCodec;

// Starts with a space because it is appended to a finished sentence.
constexpr std::string_view kChangesEveryOutput = " Changing the live encode would change every other output.";
// OBS's own bitrate figure runs above what the video carries by about this much.
constexpr std::uint32_t kHeaderOverheadKbps = 400;

// None when the destination has no address of its own, so such a destination goes by the platform
// rules.
std::optional<golive::DirectKind> direct_kind(const DestinationConfig& d) {
  return d.url ? golive::direct_kind_of(*d.url) : std::nullopt;
}

// Stops at 0, since the unsigned subtraction would wrap for a small figure: 6400 gives 6000, and
// 300 gives 0.
std::uint32_t less_overhead(std::uint32_t kbps) { return kbps > kHeaderOverheadKbps ? kbps - kHeaderOverheadKbps : 0; }

std::uint32_t whole_fps(double fps) {
  // Written as a negation so that NaN gives 0 as well.
  if (!(fps > 0)) return 0;
  const double rounded = std::round(fps);
  // Capped before the cast, because converting a double that doesn't fit the integer type is
  // undefined. An ordinary 29.97 becomes 30.
  if (rounded >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

// From OBS a custom quality joins only the stream OBS already sends, when it is that stream.
bool custom_matches_header(const golive::CustomQuality& q, const golive::StreamStats& h) {
  // Size and whole frame rate must be equal, and an unknown frame rate never matches. A quality
  // that names no codec accepts the stream's. The bitrate may lie below the header's by the
  // overhead: against 4500 kbps, 4100 passes and 4099 doesn't.
  return h.width == q.width && h.height == q.height && h.fps && whole_fps(*h.fps) == q.fps &&
         (!q.codec || q.codec == h.video_codec) && q.kbps >= less_overhead(h.kbps);
}

std::optional<std::string> platform_refusal(const DestinationConfig& d, const std::string& label,
                                            const JoinFacts& f) {
  const auto& h = f.header;
  // Comes before the limits are looked up, so it holds even where the platform has none listed.
  if (d.kind == golive::DestinationKind::Youtube && h.video_codec == VideoCodec::Vp9) {
    return label + " doesn't take VP9, and this stream is VP9.";
  }
  const auto limits = golive::platform_stream_limits(d.kind, d.brand, d.canvas == DestinationCanvas::Vertical);
  // Without known limits there is nothing to hold the stream to, so the destination is accepted.
  if (!limits) return std::nullopt;
  std::uint32_t sending = less_overhead(h.kbps);
  // While the Studio streams, the stored profile's bitrate counts instead of the header's, lowered
  // by the cap if there is one: 8000 capped to 5000 is judged as 5000. Without a profile the
  // header's figure less its overhead stays in use.
  if (f.studio_streaming && f.profile_kbps) {
    sending = f.bitrate_cap ? std::min(*f.profile_kbps, *f.bitrate_cap) : *f.profile_kbps;
  }
  // A maximum of 0 means that no bitrate limit is checked.
  if (limits->max_kbps > 0 && sending > limits->max_kbps) {
    return fmt::format("{} takes at most {} kbps and this stream is sending {}.{}", label, limits->max_kbps, sending,
                       kChangesEveryOutput);
  }
  // Applies only when H.264 is the single codec listed. A stream whose codec isn't known yet
  // passes.
  if (limits->codecs == std::vector{VideoCodec::H264} && h.video_codec && *h.video_codec != VideoCodec::H264) {
    return label + " takes H.264 only and this stream is not." + std::string(kChangesEveryOutput);
  }
  // Half a second of slack: a 2 s limit lets 2500 ms through and refuses 2501. The sum is done in
  // 64 bits so that a large limit can't wrap.
  const std::uint32_t most_s = limits->max_keyframe_s;
  if (most_s != 0 && h.keyframe_interval_ms &&
      std::uint64_t{*h.keyframe_interval_ms} > std::uint64_t{most_s} * 1000 + 500) {
    return fmt::format("{} wants a keyframe every {} s and this stream sends one every {} s.{}", label, most_s,
                       *h.keyframe_interval_ms / 1000, kChangesEveryOutput);
  }
  return std::nullopt;
}

// Whether some WebRTC destination of the main picture is set to go: the
// stream was then opened without B-frames for it.
bool whip_destination_ready(const Engine& engine, const golive::GoLiveConfig& config) {
  GoLiveState& state = engine.golive();
  // Copied once, so that each destination is judged by the same set of reasons.
  const auto blocked = state.start_blocked_reasons.get();
  return std::ranges::any_of(config.destinations, [&](const DestinationConfig& d) {
    if (d.canvas != DestinationCanvas::Main || direct_kind(d) != golive::DirectKind::Whip) return false;
    if (!destination_can_start(engine, d, blocked)) return false;
    // A backup that is itself off still counts when its primary is on.
    const DestinationConfig* primary = primary_of_backup(config, d.id);
    return d.enabled || (primary && primary->enabled);
  });
}

}  // namespace

std::optional<std::string> join_refusal(const DestinationConfig& d, const std::string& label, const JoinFacts& f) {
  const bool vertical = d.canvas == DestinationCanvas::Vertical;
  const auto direct = direct_kind(d);
  if (vertical && !f.vertical_live) {
    // The Studio's vertical encode comes up on its own, and the destination with it.
    if (f.studio_streaming && f.session_active && f.vertical_from_canvas && f.vertical_canvas_on) return std::nullopt;
    return std::string("The vertical stream isn't running, so this destination can't join it now.");
  }
  // Null unless the destination has a custom quality of its own.
  const auto* own = std::get_if<golive::CustomQuality>(&static_cast<const golive::DestinationQuality::variant&>(d.quality));
  // Stands before the accepting rules below, so a place on the lighter stream or in a live group
  // can't let a mismatched quality through. For a vertical destination the header is the vertical
  // hub's, so it is compared with its own picture.
  if (!f.studio_streaming && !direct && own && !custom_matches_header(*own, f.header)) {
    return fmt::format("{} uses a custom quality ({}p{}), which can't start a separate encode while streaming from OBS.",
                       label, own->height, own->fps);
  }
  // A vertical destination stops here: the rules below concern the main picture.
  if (vertical) return std::nullopt;
  if (f.planned_light && f.light_live) return std::nullopt;
  // Outside a session the destination's own `light` setting is enough, whatever the plan says.
  if (!f.session_active && d.light && !direct && f.light_live) return std::nullopt;
  if (f.feed_group_live) return std::nullopt;
  // With no main stream live there is nothing to fit into, so none of the refusals below apply.
  if (!f.main_live) return std::nullopt;

  if (d.kind == golive::DestinationKind::Twitch && d.enhanced && !direct) {
    return label + " with Enhanced Broadcasting starts at the beginning of a stream: it can't join this one.";
  }
  // Each path in this block returns, so a WebRTC destination never reaches the platform's limits.
  if (direct == golive::DirectKind::Whip) {
    if (!f.studio_streaming) return label + " (WebRTC) is sent by the Corvalith Studio: it can't join a stream from OBS.";
    // `whip_ready` outweighs the profile's B-frames, since the stream was then opened without
    // them.
    if (f.profile_b_frames && !f.whip_ready) {
      return label +
             " (WebRTC) can't carry B-frames, and this stream has them. Turning them off would change the stream every "
             "other output is sending.";
    }
    if (f.header.video_codec == VideoCodec::Av1 || f.header.video_codec == VideoCodec::Vp9) {
      return label + " (WebRTC) takes H.264 or HEVC and this stream is not.";
    }
    return std::nullopt;
  }
  // Planned in a group other than "main", it won't take the main stream, so that stream's header
  // says nothing about what it will get.
  if (f.studio_streaming && f.session_active && f.planned_group && *f.planned_group != kMainHub) return std::nullopt;
  if (direct || f.ignore_service_limits) return std::nullopt;
  return platform_refusal(d, label, f);
}

std::optional<std::string> destination_join_check(const Engine& engine, const std::vector<DestinationConfig>& proposed,
                                                  const DestinationConfig& d) {
  GoLiveState& state = engine.golive();
  // A copy: the proposed list is put into it for planning, and the saved configuration stays as it
  // is.
  golive::GoLiveConfig config = golive_config_clone(state);
  config.destinations = proposed;
  const auto profile = state.video_profile.get();

  JoinFacts f;
  f.studio_streaming = state.studio_outputs_on.load();
  f.session_active = golive_session_active(state);
  f.vertical_from_canvas = config.vertical_source == golive::VerticalSource::Canvas;
  if (const auto info = state.output_info.get()) f.vertical_canvas_on = info->vertical_on;
  if (profile) {
    f.profile_kbps = profile->kbps;
    f.profile_b_frames = profile->b_frames;
  }
  if (const auto cap = state.stream_cap.get()) f.bitrate_cap = cap->max_kbps;
  f.ignore_service_limits = config.advanced.ignore_service_limits;
  // Only the hub of the destination's own picture supplies the header. If that hub isn't listed,
  // the header keeps its default, empty values.
  const std::string_view own_hub = d.canvas == DestinationCanvas::Vertical ? kVerticalHub : kMainHub;
  for (const auto& h : list_hubs(state)) {
    const bool live = hub_is_live(*h.hub);
    if (h.name == kMainHub) f.main_live = live;
    if (h.name == kVerticalHub) f.vertical_live = live;
    if (h.name == kLightHub) f.light_live = live;
    if (h.name == own_hub) f.header = golive::hub_stream_stats(*h.hub);
  }

  // Planned on copies, with no lock held.
  const auto plan = golive::plan_encode_groups(
      plan_input_for_config(engine, config, encode_budget_input(engine), profile.value_or(golive::VideoProfile{})));
  // The plan may have no entry for the destination; the planned facts then stay at "not light" and
  // "no group".
  if (const auto it = plan.destinations.find(d.id); it != plan.destinations.end()) {
    f.planned_light = it->second.light;
    f.planned_group = it->second.group_id;
  }
  if (d.canvas == DestinationCanvas::Main) {
    // The feed the reconcile would give it, read without making a hub for it.
    const bool groups = !state.live_groups.get().empty();
    const auto planned = plan.destinations.find(d.id);
    // With live groups and a planned place, the feed is that group's hub, and "main" doesn't count
    // as one. In all other cases the question is whether it wants the lighter stream and that
    // stream is live.
    if (groups && planned != plan.destinations.end()) {
      f.feed_group_live = planned->second.group_id != kMainHub && named_hub_live(state, planned->second.group_id);
    } else {
      f.feed_group_live = wants_light_stream(state, d) && f.light_live;
    }
    // Against the saved list: the newcomer itself mustn't count as the reason B-frames are off.
    if (direct_kind(d) == golive::DirectKind::Whip) f.whip_ready = whip_destination_ready(engine, golive_config_clone(state));
  }
  return join_refusal(d, destination_platform_label(d), f);
}

}  // namespace corvalith::engine
