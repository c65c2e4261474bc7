/*
 * Compares a standby backup with the encode that is live and returns the first reason it can't be
 * fed from it. standby_may_join is the outer step: it calls backup_join_check, which collects the
 * facts of the current stream from the engine, and that calls backup_join_refusal, which works on
 * its arguments alone. The order of the checks decides which sentence is shown when several apply.
 * A refusal is logged and stored in start_blocked_reasons; an acceptance writes nothing.
 */
#include "engine/golive_tasks/loop/standby_join.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "base/log.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/limits/platform_limits.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};
constexpr std::string_view kChangesEveryOutput = ". Changing the live encode would change every other output.";

bool is_whip(const golive::DestinationConfig& d) {
  return d.url && golive::direct_kind_of(*d.url) == golive::DirectKind::Whip;
}

}  // namespace

std::optional<std::string> backup_join_refusal(const golive::DestinationConfig& d, const std::string& label,
                                               const LiveStreamFacts& facts) {
  const auto& s = facts.stats;
  // The cast gives std::get_if a plain std::variant from which to deduce the alternatives. With
  // the Studio sending, a custom quality passes this step and the checks below still apply.
  if (const auto* own = std::get_if<golive::CustomQuality>(&static_cast<const std::variant<golive::SameAsMain, golive::CustomQuality>&>(d.quality)); own && !facts.from_studio) {
    return fmt::format("{} uses a custom quality ({}p{}), which can't start a separate encode while streaming from OBS.",
                       label, own->height, own->fps);
  }
  const auto limits = golive::platform_stream_limits(d.kind, d.brand, d.canvas == golive::DestinationCanvas::Vertical);
  // A max_kbps of 0 means no cap, and a stream exactly at the cap passes. ignore_service_limits
  // waives this check alone; the keyframe and codec checks still run.
  if (limits && !facts.ignore_service_limits && limits->max_kbps > 0 && s.kbps > limits->max_kbps) {
    return fmt::format("{} takes at most {} kbps and this stream is sending {}{}", label, limits->max_kbps, s.kbps,
                       kChangesEveryOutput);
  }
  if (limits && s.keyframe_interval_ms) {
    // Rounded to whole seconds before comparing: 2,400 ms counts as 2 s and 2,500 ms as 3 s. The
    // test uses the longest spacing tolerated, max_keyframe_s, while the sentence names the wanted
    // one, keyframe_s.
    const auto every_s = static_cast<std::uint32_t>(std::lround(*s.keyframe_interval_ms / 1000.0));
    if (every_s > limits->max_keyframe_s) {
      return fmt::format("{} wants a keyframe every {} s and this stream sends one every {} s{}", label,
                         limits->keyframe_s, every_s, kChangesEveryOutput);
    }
  }
  if (limits && s.video_codec) {
    // True only when H.264 is the whole list; a platform that takes more codecs goes on to the VP9
    // check.
    const bool h264_only = limits->codecs == std::vector{golive::VideoCodec::H264};
    if (h264_only && *s.video_codec != golive::VideoCodec::H264) {
      return label + " takes H.264 only and this stream is not" + std::string(kChangesEveryOutput);
    }
    if (*s.video_codec == golive::VideoCodec::Vp9 && std::ranges::find(limits->codecs, golive::VideoCodec::Vp9) ==
                                                          limits->codecs.end()) {
      return label + " doesn't take VP9, and this stream is VP9.";
    }
  }
  if (is_whip(d)) {
    // The codec is judged before the source, so an AV1 stream from OBS is refused for its codec.
    // An unknown codec passes.
    if (s.video_codec && *s.video_codec != golive::VideoCodec::H264 && *s.video_codec != golive::VideoCodec::Hevc) {
      return label + " (WebRTC) takes H.264 or HEVC and this stream is not.";
    }
    if (!facts.from_studio) return label + " (WebRTC) is sent by the Corvalith Studio: it can't join a stream from OBS.";
  }
  if (d.kind == golive::DestinationKind::Twitch && d.enhanced && d.canvas == golive::DestinationCanvas::Main) {
    return label + " with Enhanced Broadcasting starts at the beginning of a stream: it can't join this one.";
  }
  return std::nullopt;
}

std::optional<std::string> backup_join_check(const Engine& engine, const golive::GoLiveConfig& config,
                                             const golive::DestinationConfig& d) {
  GoLiveState& state = engine.golive();
  LiveStreamFacts facts{.from_studio = state.studio_outputs_on.load(),
                        .stats = {},
                        .ignore_service_limits = config.advanced.ignore_service_limits};
  // The backup is measured against the hub of its own canvas. If that hub isn't listed, the stats
  // stay at their defaults, and the keyframe and codec checks, which need a value, are skipped.
  const auto own = d.canvas == golive::DestinationCanvas::Vertical ? kVerticalHub : kMainHub;
  for (const auto& h : list_hubs(state)) {
    if (h.name == own) facts.stats = golive::hub_stream_stats(*h.hub);
  }
  return backup_join_refusal(d, destination_platform_label(d), facts);
}

// A refusal replaces any reason already stored for this id. A true result leaves an older reason
// in place; clear_leftovers in start_destination.cpp erases it once the start goes ahead.
bool standby_may_join(const Engine& engine, const golive::GoLiveConfig& config, const golive::DestinationConfig& d) {
  auto why = backup_join_check(engine, config, d);
  if (!why) return true;
  base::log_info(kLog, "Go live: standby backup cannot join live encode dest={} why={}", d.id, *why);
  engine.golive().start_blocked_reasons.update([&](auto& reasons) { reasons.insert_or_assign(d.id, *why); });
  return false;
}

}  // namespace corvalith::engine
