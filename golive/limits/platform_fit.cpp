/*
 * Turns a main encode and a platform's limits into the encode a destination will use, and writes
 * the messages shown about it. A destination with its own quality is either accepted or refused
 * with an error, while the main encode is scaled down until it fits. The note about an automatic
 * fit is built from the same limits after the fitting, so it has to derive its numbers the same
 * way. Stream warnings and the upload check stand apart from that path and work on plain bitrates.
 * Nothing here keeps state between calls.
 */
#include "golive/limits/platform_fit.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "golive/limits/output_checks.hpp"

namespace corvalith::golive {
namespace {

bool takes(const PlatformLimits& l, VideoCodec c) { return std::find(l.codecs.begin(), l.codecs.end(), c) != l.codecs.end(); }

bool only_h264(const PlatformLimits& l) { return l.codecs.size() == 1 && l.codecs[0] == VideoCodec::H264; }

// Keeps the wanted codec if the platform lists it, else takes the first in the list, which is the
// preferred one. An empty list falls back to H.264.
VideoCodec fitted_codec(const PlatformLimits& l, VideoCodec wanted) {
  if (takes(l, wanted)) return wanted;
  return l.codecs.empty() ? VideoCodec::H264 : l.codecs.front();
}

std::uint32_t fitted_keyframe(const PlatformLimits& l, std::uint32_t main) {
  // Zero counts as too long, and testing it first keeps main - 1 from wrapping. For other values
  // the test means main > max: with a maximum of 2, an interval of 2 stays and 3 becomes
  // l.keyframe_s. A platform whose keyframe_s is 0 leaves the interval alone.
  const bool too_long = main == 0 || main - 1 >= l.max_keyframe_s;
  return l.keyframe_s != 0 && too_long ? l.keyframe_s : main;
}

std::string rate_text(std::uint32_t kbps) {
  // Whole megabits lose their decimal: 8000 gives "8 Mbps", where format_mbps would write "8.0
  // Mbps".
  if (kbps % 1000 == 0) return fmt::format("{} Mbps", kbps / 1000);
  return format_mbps(kbps);
}

std::string platforms_text(std::size_t n) { return n == 1 ? "1 platform" : fmt::format("{} platforms", n); }

}  // namespace

std::expected<AutoFit, std::string> auto_fit(const EncodeSettings& main, const std::optional<PlatformLimits>& limits,
                                             const DestinationQuality& choice, bool ignore_limits, bool vertical) {
  // Sides of 1 are refused along with 0, because clearing the lowest bit further down would turn
  // them into 0.
  if (main.canvas_width <= 1 || main.canvas_height <= 1 || main.width <= 1 || main.height <= 1 ||
      main.canvas_fps == 0 || main.fps == 0) {
    return std::unexpected(std::string("Main encode dimensions and frame rate must be positive."));
  }
  const bool use_limits = limits && !ignore_limits;
  if (const auto* own = std::get_if<CustomQuality>(&choice)) {
    const OutputQuality q{own->width, own->height, own->fps, own->kbps, own->codec};
    const auto verdict = check_output_geometry(q, vertical, {main.canvas_width, main.canvas_height, main.canvas_fps},
                                               limits, ignore_limits);
    if (const auto* bad = std::get_if<geometry_verdict::Invalid>(&verdict)) return std::unexpected(bad->message);
    // A custom quality above the platform's limits is an error and is not lowered, unlike the main
    // encode, which gets fitted.
    if (const auto* over = std::get_if<geometry_verdict::OverPlatformLimit>(&verdict)) {
      return std::unexpected(over->message);
    }
    EncodeSettings s = main;
    s.width = own->width;
    s.height = own->height;
    s.fps = own->fps;
    s.kbps = own->kbps;
    // A codec the user didn't name comes from the main encode, so it may still be one the platform
    // doesn't take; fitted_codec below then swaps it.
    s.codec = own->codec.value_or(main.codec);
    if (use_limits) {
      s.codec = fitted_codec(*limits, s.codec);
      s.keyframe_s = fitted_keyframe(*limits, main.keyframe_s);
      s.audio_kbps = std::min(main.audio_kbps, limits->max_audio_kbps);
      s.cbr = main.cbr || (limits->requires_cbr && main.platform_cbr);
    }
    AutoFit fit{s, !encode_settings_equal(s, main), std::nullopt, std::nullopt};
    if (use_limits) fit.soft_limit = recommendation_note(s.width, s.height, s.fps, *limits);
    return fit;
  }
  if (!use_limits) {
    EncodeSettings s = main;
    // With no limits to apply, the only change is rounding odd sides down: 1281×721 becomes
    // 1280×720 and then counts as a separate encode.
    s.width &= ~1U;
    s.height &= ~1U;
    return AutoFit{s, !encode_settings_equal(s, main), std::nullopt, std::nullopt};
  }
  const PlatformLimits& l = *limits;
  EncodeSettings f = main;
  std::tie(f.width, f.height) = fit_even_size(main.width, main.height, l.max_long_side, l.max_short_side);
  f.fps = fit_frame_rate(main.fps, l.max_fps);
  // The bitrate cap depends on the fitted size and rate, so both must be final before this call.
  const std::uint32_t ladder = tier_max_kbps(l, f.width, f.height, f.fps);
  f.kbps = std::min(main.kbps, ladder);
  f.codec = fitted_codec(l, main.codec);
  f.keyframe_s = fitted_keyframe(l, main.keyframe_s);
  f.audio_kbps = std::min(main.audio_kbps, l.max_audio_kbps);
  f.cbr = main.cbr || l.requires_cbr;
  const auto soft = recommendation_note(f.width, f.height, f.fps, l);
  // Main is returned untouched if nothing had to give. A constant bitrate requirement alone blocks
  // this only when main.platform_cbr is set; once something else has to change, f already carries
  // cbr as well.
  const bool stands = f.width == main.width && f.height == main.height && f.fps == main.fps && f.codec == main.codec &&
                      ladder >= main.kbps && f.keyframe_s == main.keyframe_s && l.max_audio_kbps >= main.audio_kbps &&
                      !(l.requires_cbr && main.platform_cbr);
  if (stands) return AutoFit{main, false, std::nullopt, soft};
  const bool separate = !encode_settings_equal(f, main);
  return AutoFit{f, separate, auto_fit_note(l, main, f, separate), soft};
}

QualityNote auto_fit_note(const PlatformLimits& l, const EncodeSettings& main, const EncodeSettings& fitted,
                          bool separate) {
  QualityNote n;
  n.title = fmt::format("Auto-fit: {} · {}", standard_resolution_label(fitted.width, fitted.height, fitted.fps),
                        rate_text(fitted.kbps));
  std::vector<std::string> parts;
  // The size is named only if both sides are limited. A landscape picture gets the short form,
  // such as "1080p60", and a portrait one gets "1080×1920@60", short side first.
  if (l.max_long_side != kNoLimit && l.max_short_side != kNoLimit) {
    if (fitted.width >= fitted.height) {
      parts.push_back(fmt::format("{}p{}", l.max_short_side, l.max_fps));
    } else {
      parts.push_back(fmt::format("{}×{}@{}", l.max_short_side, l.max_long_side, l.max_fps));
    }
  } else if (l.max_fps != kNoLimit) {
    parts.push_back(fmt::format("{} fps", l.max_fps));
  }
  // This must match the cap auto_fit used, hence the same call on the fitted values. For a 1440p60
  // HEVC main at 9000 kbps on Kick, the parts become "1080p60 / 8 Mbps / H.264".
  const std::uint32_t ladder = tier_max_kbps(l, fitted.width, fitted.height, fitted.fps);
  if (ladder < main.kbps) parts.push_back(rate_text(ladder));
  if (only_h264(l) && fitted.codec != main.codec) parts.emplace_back("H.264");
  if (fitted.keyframe_s != main.keyframe_s) parts.push_back(fmt::format("{} s keyframes", fitted.keyframe_s));
  if (fitted.audio_kbps != main.audio_kbps) parts.push_back(fmt::format("{} kbps audio", fitted.audio_kbps));
  if (l.requires_cbr && main.platform_cbr) parts.emplace_back("CBR");
  // This happens when just the rounding changed something, as with a 1281×721 main on a platform
  // without size limits.
  if (parts.empty()) {
    n.text = fmt::format("Adjusted to fit {}. Encoded separately so your main stream stays unchanged.", l.label);
  } else {
    n.text = fmt::format("{} accepts up to {}. Encoded separately so your main stream keeps its quality.", l.label,
                         fmt::join(parts, " / "));
  }
  n.fps = fitted.fps;
  n.size = std::pair{fitted.width, fitted.height};
  n.kbps = fitted.kbps;
  n.separate_encode = separate;
  return n;
}

std::optional<QualityNote> reach_note(const PlatformLimits& l, std::uint32_t kbps, bool h264_wanted,
                                      std::uint32_t keyframe_s, bool always) {
  const bool needs_h264 = h264_wanted && only_h264(l);
  // Any difference from the platform's interval counts, a shorter one too; 0 means the platform
  // names no interval.
  const bool keyframe_differs = l.keyframe_s != 0 && l.keyframe_s != keyframe_s;
  if (kbps <= l.max_kbps && !needs_h264 && !always && !keyframe_differs) return std::nullopt;
  const std::uint32_t n = std::min(kbps, l.max_kbps);
  const char* reason = l.overflow == 2 ? "doesn't disconnect" : "viewers don't stutter";
  QualityNote note;
  // One title is chosen even if several reasons apply: the cap first, then H.264, then keyframes.
  // CBR is what remains when the caller forced a note with `always`.
  if (kbps > l.max_kbps) {
    note.title = fmt::format("Capped at {} for {}", format_kbps(l.max_kbps), l.label);
    note.text = fmt::format("Your {} stream is capped at {} H.264 ({} s keyframes, 1× VBV) so {} {}.", format_kbps(kbps),
                            format_kbps(n), l.keyframe_s, l.label, reason);
  } else {
    if (needs_h264) {
      note.title = fmt::format("H.264 set for {}", l.label);
    } else if (keyframe_differs) {
      note.title = fmt::format("{} s keyframes for {}", l.keyframe_s, l.label);
    } else {
      note.title = fmt::format("CBR enabled for {}", l.label);
    }
    note.text = fmt::format("Encoded at {} H.264 with {} s keyframes and 1× VBV CBR so {} {}.", format_kbps(n),
                            l.keyframe_s, l.label, reason);
  }
  note.kbps = n;
  return note;
}

std::vector<StreamWarning> platform_warnings(const StreamSettings& settings, DestinationKind platform, bool exempt) {
  std::vector<StreamWarning> out;
  // The defaults suit Twitch and Kick. These bitrates and intervals repeat max_kbps and
  // max_keyframe_s from platform_stream_limits, so a change there has to be made here too.
  std::uint32_t limit = 0, need_s = 2;
  std::string name;
  std::vector<VideoCodec> codecs{VideoCodec::H264};
  switch (platform) {
    case DestinationKind::Twitch:
      if (exempt) return out;
      limit = 6000, name = "Twitch";
      break;
    case DestinationKind::Youtube:
      limit = 51000, need_s = 4, name = "YouTube", codecs = {VideoCodec::H264, VideoCodec::Hevc, VideoCodec::Av1};
      break;
    case DestinationKind::Kick:
      limit = 8000, name = "Kick";
      break;
    case DestinationKind::Custom:
      return out;
  }
  if (settings.codec && std::find(codecs.begin(), codecs.end(), *settings.codec) == codecs.end()) {
    out.push_back({fmt::format("{} requires H.264", name),
                   fmt::format("{} doesn't take {}. Switch to H.264, or turn {} off.", name,
                               codec_display_name(*settings.codec), name),
                   StreamWarningKind::Codec, 0});
  }
  // A quarter second of tolerance lets slightly uneven keyframes pass: with a need of 2 s, 2250 ms
  // is accepted and 2251 ms warns. An unset interval is not judged.
  if (settings.keyframe_interval_ms && *settings.keyframe_interval_ms > need_s * 1000 + 250) {
    const double s = *settings.keyframe_interval_ms / 1000.0;
    out.push_back({fmt::format("Keyframes every {:.1f} s (need {} s)", s, need_s),
                   fmt::format("{} needs a keyframe every {} s; yours is {:.1f} s. Set it to 2 s.", name, need_s, s),
                   StreamWarningKind::Keyframe, 0});
  }
  // The warning starts 400 kbps above the limit, but the suggestion lies 500 below it. On Twitch
  // 6400 passes, while 6401 warns and suggests 5500.
  if (settings.kbps > limit + 400) {
    out.push_back({fmt::format("Over {}'s {} limit", name, format_kbps(limit)),
                   fmt::format("Over {}'s {} limit, {}. Lower the bitrate to {} or less.", name, format_kbps(limit),
                               platform == DestinationKind::Kick ? "Kick cuts it off" : "it may stutter",
                               format_kbps(limit - 500)),
                   StreamWarningKind::Bitrate, limit - 500});
  }
  return out;
}

UploadSummary upload_summary(std::uint32_t upload_kbps, const std::vector<std::uint32_t>& platforms,
                             std::uint8_t keep_free_pct) {
  UploadSummary s;
  s.upload_kbps = upload_kbps;
  // The sum is kept in 64 bits so that large bitrates can't wrap. Only the reported needed_kbps is
  // capped to 32 bits; the comparison for `fits` uses the full sum.
  const std::uint64_t needed = std::accumulate(platforms.begin(), platforms.end(), std::uint64_t{0});
  s.needed_kbps = static_cast<std::uint32_t>(std::min<std::uint64_t>(needed, kNoLimit));
  // At most 90 % is held back, so a larger percentage still leaves a tenth of the upload usable.
  const double keep = std::min<double>(keep_free_pct, 90) / 100.0;
  const auto usable = static_cast<std::uint32_t>(std::max(0.0, static_cast<double>(upload_kbps) * (1.0 - keep)));
  s.fits = usable >= needed;
  std::uint64_t running = 0;
  for (const auto kbps : platforms) {
    running += kbps;
    // The count covers the leading platforms in the order given and stops at the first that no
    // longer fits, so reordering the list can change the result.
    if (running > usable) break;
    ++s.fit_count;
  }
  // This has to come before the `fits` branch, since an empty list needs 0 kbps and therefore
  // fits.
  if (platforms.empty()) {
    s.text = fmt::format("Your upload is {}. Turn on a platform to check it.", format_mbps(upload_kbps));
  } else if (s.fits) {
    s.text = fmt::format("Your upload is {}. {} fit{}, using {}.", format_mbps(upload_kbps), platforms_text(platforms.size()),
                         platforms.size() == 1 ? "s" : "", format_mbps(s.needed_kbps));
  } else if (s.fit_count > 0) {
    s.text = fmt::format("Upload {}, {} needed. Send {}, or lower the bitrate to about {} each.", format_mbps(upload_kbps),
                         format_mbps(s.needed_kbps), platforms_text(s.fit_count),
                         format_mbps(static_cast<std::uint32_t>(usable / platforms.size())));
  } else {
    s.text = fmt::format("Upload {}, {} needed. Lower the bitrate to about {}.", format_mbps(upload_kbps),
                         format_mbps(s.needed_kbps), format_mbps(usable));
  }
  return s;
}

}  // namespace corvalith::golive
