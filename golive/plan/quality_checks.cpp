/*
 * Decides whether a destination may have the quality requested for it, and which lighter quality
 * it gets when the Studio is already live. One check refuses by the destination's setup, the other
 * by codec, size, rate and bitrate; neither calls the other, and both pass a request to match the
 * canvas. An empty result means no refusal. A refusal is either a lock or a broken platform limit,
 * with a code and a hint, or an invalid request with a message alone.
 */
#include "golive/plan/quality_checks.hpp"

#include <variant>

#include "golive/direct/direct_target.hpp"
#include "golive/limits/output_checks.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/plan/quality_resolution.hpp"

namespace corvalith::golive {

namespace {

constexpr std::string_view kLocked = "golive_quality_locked";

// No URL, or one that is not a direct server's, gives no value, which the checks below read as
// "not direct".
std::optional<DirectKind> direct_kind(const DestinationConfig& d) {
  return d.url ? direct_kind_of(*d.url) : std::nullopt;
}

std::optional<std::string_view> brand_of(const DestinationConfig& d) {
  if (!d.brand) return std::nullopt;
  return std::string_view(*d.brand);
}

// The setting counts on Twitch alone; left on for another kind of destination it changes nothing.
bool twitch_enhanced(const DestinationConfig& d) { return d.kind == DestinationKind::Twitch && d.enhanced; }

QualityRefusal locked(std::string message, std::string hint) {
  return {.invalid = false, .code = std::string(kLocked), .message = std::move(message), .hint = std::move(hint)};
}

}  // namespace

QualityRefusal direct_server_lock() {
  return locked("SRT, RIST and WebRTC servers get the full stream from the Studio.",
                "Direct servers always forward your main stream.");
}

std::optional<QualityRefusal> destination_quality_locked(const DestinationConfig& d, const DestinationQuality& requested,
                                                         bool vertical_from_cut) {
  // Matching the canvas passes before any lock is looked at, so a locked destination can still be
  // set back to it.
  if (std::holds_alternative<SameAsMain>(requested)) return std::nullopt;
  // Comes before the canvas checks, so a direct server gets this answer on either canvas.
  if (direct_kind(d)) return direct_server_lock();
  // The lock covers the main canvas; an enhanced Twitch destination on the vertical one goes on to
  // the next check.
  if (twitch_enhanced(d) && d.canvas == DestinationCanvas::Main) {
    return locked("Turn off Twitch Enhanced Broadcasting before choosing a custom quality.",
                  "Turn off Enhanced Broadcasting in Go live, then pick a custom quality.");
  }
  if (vertical_from_cut && d.canvas == DestinationCanvas::Vertical) {
    return locked("Custom vertical quality requires a Vertical scene source instead of Cut-from-stream.",
                  "Switch Vertical source to Canvas to set custom vertical quality.");
  }
  return std::nullopt;
}

std::optional<QualityRefusal> validate_custom_quality(const DestinationConfig& d, const DestinationQuality& requested,
                                                      bool ignore_service_limits, const VideoProfile& output,
                                                      const std::optional<std::string>& os,
                                                      VerticalCanvasSize vertical_canvas) {
  const auto* custom = std::get_if<CustomQuality>(&requested);
  if (custom == nullptr) return std::nullopt;
  // An unknown system compares unequal to "macos", so HEVC is refused there too.
  if (custom->codec == VideoCodec::Hevc && os != "macos") {
    return locked("HEVC custom destination encoding requires macOS VideoToolbox; choose H.264.",
                  "Choose H.264 for custom destination quality on this host.");
  }
  if (custom->codec == VideoCodec::Av1) {
    return locked("AV1 destination encoding is not supported yet; choose H.264 or HEVC (on macOS).",
                  "Choose H.264 or HEVC (on macOS).");
  }
  if (custom->codec == VideoCodec::Vp9) {
    return QualityRefusal{.invalid = true,
                          .message = "quality: VP9 destination encoding is not supported; choose H.264 or HEVC."};
  }
  const bool vertical = d.canvas == DestinationCanvas::Vertical;
  // A rate of 0 is handed to the geometry check as 1, so it does not receive a zero frame rate.
  Canvas canvas{.width = output.output_width, .height = output.output_height, .fps = output.fps == 0 ? 1 : output.fps};
  if (vertical) {
    // The vertical canvas replaces the size and keeps the output's frame rate; without a known
    // size it is taken as 1080x1920.
    const auto size = vertical_canvas.value_or(std::pair<std::uint32_t, std::uint32_t>{1080, 1920});
    canvas.width = size.first;
    canvas.height = size.second;
  }
  std::optional<PlatformLimits> limits;
  // With limits ignored, or with Twitch's enhanced broadcasting, none are looked up, and the
  // geometry check works from the canvas without a platform's numbers.
  if (!ignore_service_limits && !twitch_enhanced(d)) limits = platform_stream_limits(d.kind, brand_of(d), vertical);
  const OutputQuality quality{
      .width = custom->width, .height = custom->height, .fps = custom->fps, .kbps = custom->kbps, .codec = custom->codec};
  const auto verdict = check_output_geometry(quality, vertical, canvas, limits, ignore_service_limits);
  // Breaking a platform's limit is a refusal the user can lift in the settings, so it carries its
  // own code and hint; a malformed quality is marked invalid instead. Any other verdict passes.
  if (const auto* over = std::get_if<geometry_verdict::OverPlatformLimit>(&verdict)) {
    return QualityRefusal{
        .invalid = false,
        .code = "platform_limit_exceeded",
        .message = over->message,
        .hint = "Choose a lower quality within this platform's limit, or enable Ignore service limits in Advanced settings."};
  }
  if (const auto* bad = std::get_if<geometry_verdict::Invalid>(&verdict)) {
    return QualityRefusal{.invalid = true, .message = "quality: " + bad->message};
  }
  return std::nullopt;
}

std::optional<CustomQuality> light_quality_for_obs(const DestinationConfig& d, const VideoProfile& output,
                                                   bool ignore_service_limits, std::uint8_t light_request,
                                                   bool live_from_obs) {
  const auto direct = direct_kind(d);
  // Every condition must hold: a quality of its own, the vertical canvas, a direct server or a
  // light request already given each leave the destination without a light quality from here.
  const bool applies = live_from_obs && d.light && !direct && !twitch_enhanced(d) && light_request == kLightNotGiven &&
                       std::holds_alternative<SameAsMain>(d.quality) && d.canvas == DestinationCanvas::Main;
  if (!applies) return std::nullopt;
  const bool ignore = ignore_service_limits && direct != DirectKind::Whip;
  // The lookup is for the main canvas, which the conditions above have already ensured.
  const auto limits = ignore ? std::nullopt : platform_stream_limits(d.kind, brand_of(d), false);
  return light_quality_for_limits(main_canvas_profile(output), limits, ignore);
}

}  // namespace corvalith::golive
