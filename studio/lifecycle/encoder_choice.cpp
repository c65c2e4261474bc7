/*
 * Derives encoder settings for the main stream, the recording and encode groups. Each starts from
 * normalize_encoder_id, which picks an encoder and copies the common fields, and then overrides
 * what differs: the cap and step-down, the recording quality or the group's plan. An unset
 * output_size stands for the full picture. The H.264 and HEVC variants are worked out from the
 * id's spelling and not looked up among the offered encoders.
 */
#include "studio/lifecycle/encoder_choice.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "studio/kinds/kind_offer.hpp"
#include "studio/services/stream_delay.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kX264 = "obs_x264";
constexpr std::string_view kHardware = "ffmpeg_hardware";
constexpr std::string_view kAppleHardware = "com.apple.videotoolbox.videoencoder.ave.avc";

std::string ascii_lower(std::string_view id) {
  std::string low(id);
  for (auto& c : low) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return low;
}

bool names_hevc(std::string_view id) {
  const auto low = ascii_lower(id);
  return low.find("hevc") != std::string::npos || low.find("h265") != std::string::npos;
}

bool offers(std::span<const std::string> offered, std::string_view id) {
  return std::ranges::find(offered, id) != offered.end();
}

// An empty map gives an empty object, not null.
json::Value as_object(const std::map<std::string, json::Value>& members) {
  json::Value out = json::Value::object();
  for (const auto& [key, value] : members) out[key] = value;
  return out;
}

}  // namespace

std::vector<std::string> offered_encoder_ids() {
  std::vector<std::string> ids;
  for (auto& entry : studio_kind_catalogue().encoders) ids.push_back(std::move(entry.id));
  return ids;
}

// The named encoder wins if it is offered. Otherwise "hardware" tries Apple's encoder, then the
// ffmpeg one, and all else falls to x264, which is taken without looking it up in `offered`.
EncoderSettings normalize_encoder_id(const StudioSettings& settings, std::span<const std::string> offered) {
  EncoderSettings p;
  const bool explicit_found = settings.video_encoder && offers(offered, *settings.video_encoder);
  if (explicit_found) {
    p.encoder = *settings.video_encoder;
  } else if (settings.encoder == "hardware" && offers(offered, kAppleHardware)) {
    p.encoder = std::string(kAppleHardware);
  } else if (settings.encoder == "hardware" && offers(offered, kHardware)) {
    p.encoder = std::string(kHardware);
  } else {
    p.encoder = std::string(kX264);
  }
  // An explicit encoder that isn't offered loses its settings with it.
  if (!settings.encoder_settings.empty() && (!settings.video_encoder || explicit_found)) {
    p.encoder_settings = as_object(settings.encoder_settings);
  }
  p.profile = settings.profile;
  p.scale_filter = settings.scale_filter;
  if (settings.scale) p.output_size = std::pair{(*settings.scale)[0], (*settings.scale)[1]};
  p.video_kbps = settings.video_kbps;
  p.keyframe_s = settings.keyframe_s;
  p.audio_kbps = settings.audio_kbps;
  p.vbr = settings.vbr;
  p.b_frames = settings.b_frames;
  return p;
}

EncoderSettings normalize_encoder_id(const StudioSettings& settings) {
  return normalize_encoder_id(settings, offered_encoder_ids());
}

// An id ending in ".hevc" gets ".avc" instead; another HEVC id, such as "hevc_nvenc", becomes
// "ffmpeg_hardware". The suffix must be lower case, though names_hevc ignores case.
std::string h264_encoder_variant(std::string_view id) {
  if (!names_hevc(id)) return std::string(id);
  constexpr std::string_view kSuffix = ".hevc";
  if (id.ends_with(kSuffix)) return std::string(id.substr(0, id.size() - kSuffix.size())) + ".avc";
  return std::string(kHardware);
}

// "h264_nvenc" becomes "hevc_nvenc" by its prefix, and "obs_nvenc_h264_tex" gets there through the
// nvenc test. An id that fits no rule, such as "obs_x264", comes back unchanged, so callers can't
// take HEVC for granted.
std::string hevc_encoder_variant(std::string_view id) {
  if (names_hevc(id)) return std::string(id);
  constexpr std::string_view kSuffix = ".avc";
  if (id.ends_with(kSuffix)) return std::string(id.substr(0, id.size() - kSuffix.size())) + ".hevc";
  const auto low = ascii_lower(id);
  if (low.size() > 4 && low.starts_with("h264_")) return "hevc_" + low.substr(5);
  if (low.find("nvenc") != std::string::npos) return "hevc_nvenc";
  return std::string(id);
}

EncoderSettings output_encoder_params(const StudioSettings& settings, const std::optional<StreamCap>& cap,
                                      bool step_down, std::uint8_t step_down_pct) {
  auto p = normalize_encoder_id(settings);
  if (cap) {
    if (cap->max_kbps) {
      // The cap only lowers: 4500 under a cap of 6000 stays 4500, yet the stream still turns to
      // constant bitrate and counts as capped.
      p.video_kbps = std::min(*cap->max_kbps, p.video_kbps);
      p.vbr = false;
      p.capped = true;
    }
    if (cap->h264_only) p.encoder = h264_encoder_variant(p.encoder);
    if (cap->keyframe_s != 0) p.keyframe_s = cap->keyframe_s;
    if (cap->no_b_frames) p.b_frames = false;
  }
  // Comes after the cap, so the percentage is of the capped rate: 8000 capped to 6000 gives 3000
  // at 50 percent, not 4000.
  if (step_down) p.video_kbps = stepped_down_kbps(p.video_kbps, step_down_pct);
  return p;
}

// Gives a copy of `a` the bitrates of `b` and compares the whole, so a field not named here still
// counts wherever operator== covers it.
bool same_shape(const EncoderSettings& a, const EncoderSettings& b) {
  auto bitrates_of_b = a;
  bitrates_of_b.video_kbps = b.video_kbps;
  bitrates_of_b.audio_kbps = b.audio_kbps;
  return bitrates_of_b == b;
}

std::uint32_t stepped_down_kbps(std::uint32_t kbps, std::uint8_t pct) {
  const std::uint64_t held = std::clamp<std::uint32_t>(pct, 10, 100);
  // Multiplied in 64 bits, since a large bitrate times 100 can pass 32 bits. 6000 at 50 percent
  // gives 3000; 500 gives 250, raised to 300. The floor also lifts a rate that began below it.
  return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{kbps} * held / 100), 300);
}

// "stream", like any name not matched below, keeps the main stream's encoder, bitrate and settings
// and loses only its scale.
EncoderSettings recording_encoder_params(const StudioSettings& settings, std::span<const std::string> offered) {
  auto p = normalize_encoder_id(settings, offered);
  const auto& q = settings.record_quality;
  if (q == "high") {
    p.quality = 16;
  } else if (q == "balanced") {
    p.quality = 22;
  } else if (q == "lossless") {
    // Quality 0 is lossless in x264, so the encoder is fixed, and settings that may belong to
    // another encoder are dropped.
    p.encoder = std::string(kX264);
    p.quality = 0;
    p.encoder_settings = json::Value::object();
  } else if (q == "custom") {
    // With no recording encoder named, the stream's encoder runs with the recording's settings,
    // even empty ones. If one is named but not offered, both encoder and settings stay the
    // stream's.
    if (!settings.record_encoder) {
      p.encoder_settings = as_object(settings.record_encoder_settings);
    } else if (offers(offered, *settings.record_encoder)) {
      p.encoder = *settings.record_encoder;
      p.encoder_settings = as_object(settings.record_encoder_settings);
    }
    if (settings.record_kbps != 0) p.video_kbps = settings.record_kbps;
  }
  // The stream's scale is the stream's alone: the recording has the full picture
  // unless it has a size of its own, and at the stream's quality it has none.
  p.output_size.reset();
  if (settings.record_scale && q != "stream") {
    p.output_size = std::pair{(*settings.record_scale)[0], (*settings.record_scale)[1]};
  }
  return p;
}

EncoderSettings recording_encoder_params(const StudioSettings& settings) {
  return recording_encoder_params(settings, offered_encoder_ids());
}

EncoderSettings stream_output_params(const StudioSettings& settings, const std::optional<StreamCap>& cap) {
  if (settings.record_quality == "stream" && cap) {
    // Passes no step-down, so lowering the live stream's bitrate doesn't reach these settings.
    // Without a cap the call below gives the same stream quality.
    auto p = output_encoder_params(settings, cap, false, 0);
    p.output_size.reset();
    return p;
  }
  return recording_encoder_params(settings);
}

std::uint32_t stream_delay_limit_mb(const StudioSettings& settings) {
  return std::clamp<std::uint32_t>(settings.delay_max_mb, 16, 4096);
}

StreamRequest group_encoder_settings(const StudioSettings& settings, const golive::EncodeGroup& group) {
  set_stream_delay_cap_mb(stream_delay_limit_mb(settings));
  const auto& q = group.quality;
  auto p = normalize_encoder_id(settings);
  // Replaces the settings' bitrate outright, up or down, where a StreamCap could only lower it.
  p.video_kbps = q.kbps;
  if (q.flag_b) {  // the plan asks for a constant bitrate
    p.vbr = false;
    p.capped = true;
  }
  if (q.keyframe_s != 0) p.keyframe_s = q.keyframe_s;
  if (q.flag_c) p.b_frames = false;
  p.audio_kbps = q.audio_kbps;
  if (q.codec == golive::VideoCodec::H264) p.encoder = h264_encoder_variant(p.encoder);
  if (q.codec == golive::VideoCodec::Hevc) p.encoder = hevc_encoder_variant(p.encoder);
  const bool vertical = golive::vertical_group(group);
  // The size that needs no scaling: 1080x1920 for a vertical group, else the canvas. On a
  // 1920x1080 canvas, a 1280x720 group gets an output size and a 1920x1080 one gets none.
  const std::uint32_t ref_width = vertical ? 1080 : settings.width;
  const std::uint32_t ref_height = vertical ? 1920 : settings.height;
  if (q.width != ref_width || q.height != ref_height) {
    p.output_size = std::pair{q.width, q.height};
  } else {
    // Needed because normalize_encoder_id may have copied the main stream's own scale.
    p.output_size.reset();
  }
  std::vector<ziroraraz::ExtraQuality> renditions;
  for (const auto& r : group.renditions) renditions.push_back({.width = r.width, .height = r.height, .kbps = r.kbps});
  auto request = stream_request_for(settings, std::move(p), std::move(renditions));
  // The group can only turn the VOD track off, not on when the settings' request lacks it.
  request.vod = request.vod && group.vod_track;
  return request;
}

}  // namespace corvalith::studio
