/*
 * Works out what a destination's stream is encoded with, from the canvas's own quality, the limits
 * of its platform or transport and the quality asked for. resolve_destination_quality() leads: it
 * looks up the limits, swaps in the light quality where that applies and has
 * fit_quality_to_limits() run auto_fit(). A custom request refused there is shrunk by
 * fit_custom_quality() and tried once more; if that fails too, the canvas's quality stands. No
 * state is kept between calls.
 */
#include "golive/plan/quality_resolution.hpp"

#include <algorithm>
#include <utility>

#include "golive/limits/output_checks.hpp"
#include "golive/limits/platform_fit.hpp"

namespace corvalith::golive {

namespace {

// Wins over a lower platform cap, because the fits below apply it last: a cap of 300 kbps still
// gives 500.
constexpr std::uint32_t kMinKbps = 500;
constexpr std::uint32_t kMaxKbps = 60000;
constexpr std::uint32_t kLightLines = 720;
constexpr std::uint32_t kLightMaxKbps = 3000;
constexpr std::uint32_t kMinShortSide = 72;
constexpr std::uint32_t kMinLongSide = 128;

std::uint32_t even(std::uint32_t v) { return v & ~1U; }
std::uint32_t even_at_least(std::uint32_t v, std::uint32_t min) { return std::max(even(v), min); }

bool takes(const PlatformLimits& l, VideoCodec c) {
  return std::find(l.codecs.begin(), l.codecs.end(), c) != l.codecs.end();
}

// The order of the platform's list matters: its first codec replaces one it does not take.
VideoCodec allowed_codec(const PlatformLimits& l, VideoCodec wanted) {
  if (takes(l, wanted)) return wanted;
  return l.codecs.empty() ? VideoCodec::H264 : l.codecs.front();
}

EncodeSettings settings_of(const CanvasProfile& c) {
  const EncodeQuality q = canvas_quality(c);
  // cbr comes from canvas_quality(), platform_cbr straight from the profile.
  return {.canvas_width = c.canvas_width,
          .canvas_height = c.canvas_height,
          .canvas_fps = c.canvas_fps,
          .width = q.width,
          .height = q.height,
          .fps = q.fps,
          .kbps = q.kbps,
          .codec = q.codec,
          .keyframe_s = q.keyframe_s,
          .audio_kbps = q.audio_kbps,
          .cbr = q.flag_b,
          .platform_cbr = c.quality.flag_b};
}

DestinationCap cap_of(const QualityNote& n) {
  return {.kbps = n.kbps,
          .resolution = n.size,
          .fps = n.fps,
          .separate_encode = n.separate_encode,
          .summary = n.title,
          .detail = n.text};
}

}  // namespace

// Sets no cap on size or frame rate; those fields keep their defaults.
PlatformLimits whip_limits() {
  PlatformLimits l;
  l.key = "whip";
  l.label = "WebRTC (WHIP)";
  l.codecs = {VideoCodec::H264, VideoCodec::Hevc};
  l.max_kbps = kNoLimit;
  l.max_audio_kbps = kNoLimit;
  l.keyframe_s = 2;
  l.max_keyframe_s = 2;
  l.requires_no_bframes = true;
  return l;
}

std::optional<PlatformLimits> destination_limits(const PlanDestination& row) {
  // Tested before the general transport case, which has no limits at all.
  if (row.transport == DirectKind::Whip) return whip_limits();
  if (row.transport) return std::nullopt;
  return platform_stream_limits(row.kind, row.brand, row.vertical);
}

bool limits_apply(const std::optional<PlatformLimits>& limits, const PlanDestination& row, bool ignore_service_limits) {
  // WHIP limits hold even when the user ignores service limits.
  return limits && (!ignore_service_limits || row.transport == DirectKind::Whip);
}

std::expected<QualityFit, std::string> fit_quality_to_limits(const CanvasProfile& canvas,
                                                            const std::optional<PlatformLimits>& limits,
                                                            const DestinationQuality& request, bool ignore) {
  const EncodeQuality base = canvas_quality(canvas);
  const bool vertical = base.canvas == DestinationCanvas::Vertical;
  auto fitted = auto_fit(settings_of(canvas), limits, request, ignore, vertical);
  if (!fitted) return std::unexpected(std::move(fitted.error()));
  const EncodeSettings& s = fitted->settings;
  QualityFit out;
  // Starting from the canvas's quality keeps the fields that auto_fit() does not return.
  out.quality = base;
  out.quality.width = s.width;
  out.quality.height = s.height;
  out.quality.fps = s.fps;
  out.quality.kbps = s.kbps;
  out.quality.codec = s.codec;
  out.quality.keyframe_s = s.keyframe_s;
  out.quality.audio_kbps = s.audio_kbps;
  out.quality.flag_b = s.cbr;
  const bool use_limits = limits && !ignore;
  // Has to come before the comparison with base below: a change of this flag alone already calls
  // for a separate encode.
  if (use_limits && limits->requires_no_bframes) out.quality.flag_c = true;
  if (fitted->note) out.cap = cap_of(*fitted->note);
  out.note = fitted->soft_limit;
  out.separate_encode = fitted->separate_encode || out.quality != base;
  const bool same = std::holds_alternative<SameAsMain>(request);
  // Only same as main counts as auto-fitted; a custom or light request that gets reduced does not.
  out.auto_fitted = same && use_limits && out.quality != base;
  return out;
}

QualityResolution resolve_destination_quality(const PlanDestination& row, const CanvasProfile& canvas,
                                              bool vertical_from_cut, bool ignore_service_limits) {
  const EncodeQuality base = canvas_quality(canvas);
  QualityResolution out;
  out.quality = base;
  // A vertical cut keeps the canvas's quality and reports no limits.
  if (vertical_from_cut && row.vertical) return out;
  out.limits = destination_limits(row);
  const bool same = std::holds_alternative<SameAsMain>(row.quality);
  DestinationQuality request = row.quality;
  // A custom quality wins over the light flag, and direct or vertical destinations never take the
  // light quality.
  if (!row.transport && !row.vertical && same && row.light) {
    request = light_quality_for_limits(canvas, out.limits, ignore_service_limits);
  }
  // WebRTC's keyframe and B-frame rules hold whatever the user ignores.
  const bool ignore = ignore_service_limits && row.transport != DirectKind::Whip;
  auto fitted = fit_quality_to_limits(canvas, out.limits, request, ignore);
  if (!fitted) {
    // request may also hold the light quality set above, so that gets the second try as well.
    if (const auto* own = std::get_if<CustomQuality>(&request)) {
      fitted = fit_quality_to_limits(canvas, out.limits, fit_custom_quality(*own, canvas, out.limits, ignore), ignore);
    }
    // Returns the canvas's quality with the limits filled in, but no cap or note.
    if (!fitted) return out;
  }
  out.cap = std::move(fitted->cap);
  out.note = std::move(fitted->note);
  out.quality = fitted->quality;
  out.separate_encode = fitted->separate_encode;
  out.auto_fitted = fitted->auto_fitted;
  return out;
}

CustomQuality fit_custom_quality(const CustomQuality& r, const CanvasProfile& canvas,
                                 const std::optional<PlatformLimits>& limits, bool ignore) {
  const EncodeQuality q = canvas.quality;
  const std::uint32_t box_w = even_at_least(q.width, kMinShortSide), box_h = even_at_least(q.height, kMinShortSide);
  std::uint32_t w = 0, h = 0;
  if (r.width > box_w || r.height > box_h) {
    // One scale for both sides keeps the shape: 3840x1600 in a 1920x1080 box scales by 0.5 to
    // 1920x800.
    const double scale = std::min(static_cast<double>(box_w) / std::max(r.width, 2U),
                                  static_cast<double>(box_h) / std::max(r.height, 2U));
    w = std::clamp(even(static_cast<std::uint32_t>(r.width * scale)), 2U, box_w);
    h = std::clamp(even(static_cast<std::uint32_t>(r.height * scale)), 2U, box_h);
  } else {
    w = r.width < 4 ? 2 : even(r.width);
    h = r.height < 4 ? 2 : even(r.height);
  }
  // Too small on either count takes the whole output size: 100x100 passes the short side but not
  // the long one.
  if (std::min(w, h) < kMinShortSide || std::max(w, h) < kMinLongSide) {
    w = std::min(q.width, box_w);
    h = std::min(q.height, box_h);
  }
  // A vertical canvas must stay upright. 1920x1080 asked of a 1080x1920 output shrinks to 1080x606
  // and so becomes 1080x1920.
  if (q.canvas == DestinationCanvas::Vertical && h <= w) {
    const std::uint32_t a = std::min(q.width, q.height), b = std::max(q.width, q.height);
    w = a, h = b;
  }
  const std::uint32_t canvas_fps = std::max(canvas.canvas_fps, 1U);
  // A rate of 0 is no wish: the canvas's own.
  std::uint32_t fps = r.fps == 0 ? canvas_fps : fit_frame_rate(canvas_fps, r.fps);
  std::uint32_t kbps = std::clamp(r.kbps, kMinKbps, kMaxKbps);
  // VP9 becomes no stated codec, and the limits below then leave it unset.
  std::optional<VideoCodec> codec = r.codec == VideoCodec::Vp9 ? std::nullopt : r.codec;
  if (limits && !ignore) {
    std::tie(w, h) = fit_even_size(w, h, limits->max_long_side, limits->max_short_side);
    fps = fit_frame_rate(canvas_fps, std::min(limits->max_fps, fps));
    // Comes after size and rate, because the highest bitrate depends on both.
    kbps = std::max(std::min(kbps, tier_max_kbps(*limits, w, h, fps)), kMinKbps);
    if (codec) codec = allowed_codec(*limits, *codec);
  }
  return {w, h, fps, kbps, codec};
}

EncodeQuality light_quality(const CanvasProfile& canvas, bool whip_present) {
  const EncodeQuality q = canvas_quality(canvas);
  EncodeQuality out = q;
  const std::uint32_t w = even(q.width), h = even(q.height);
  if (h <= kLightLines) {
    out.width = std::max(w, kMinLongSide);
    out.height = std::max(h, kMinShortSide);
  } else {
    out.height = kLightLines;
    // Multiplied in 64 bits, then rounded down to even: 1080x1920 gives 405, so 404x720.
    const auto scaled = even(static_cast<std::uint32_t>(static_cast<std::uint64_t>(w) * kLightLines / h));
    out.width = std::max(std::min(scaled, w), kMinLongSide);
  }
  out.fps = std::max(q.fps, 1U);
  out.kbps = std::clamp(q.kbps, kMinKbps, kLightMaxKbps);
  out.keyframe_s = std::clamp(q.keyframe_s, 1U, 2U);
  out.codec = VideoCodec::H264;
  out.canvas = DestinationCanvas::Main;
  out.flag_c = canvas.no_bframes || whip_present;
  return out;
}

CustomQuality light_quality_for_limits(const CanvasProfile& canvas, const std::optional<PlatformLimits>& limits,
                                       bool ignore) {
  // The flag passed as false would only affect flag_c, which a CustomQuality does not carry.
  const EncodeQuality l = light_quality(canvas, false);
  CustomQuality out{l.width, l.height, l.fps, l.kbps, VideoCodec::H264};
  if (limits && !ignore) {
    std::tie(out.width, out.height) = fit_even_size(out.width, out.height, limits->max_long_side, limits->max_short_side);
    // Lowered only when the cap is below the light rate; the bitrate cap that follows uses the
    // result.
    if (limits->max_fps < out.fps) out.fps = fit_frame_rate(out.fps, limits->max_fps);
    out.kbps = std::max(std::min(out.kbps, tier_max_kbps(*limits, out.width, out.height, out.fps)), kMinKbps);
  }
  return out;
}

}  // namespace corvalith::golive
