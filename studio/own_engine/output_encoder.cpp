/*
 * Turns an output's encoder settings into what the engine takes. The settings are first copied
 * into an EncoderChoice, encoder_params applies the shared encoder rules to it, and
 * output_video_encoder translates the resulting codes into the engine's names. The log line goes
 * through the same rules, so the codec it names comes from the same decision.
 */
#include "studio/own_engine/output_encoder.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "ziroraraz/encode/video_encode_settings.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// Codes 0 and 1 have names of their own; whatever else comes in counts as high.
std::string_view profile_name(std::uint8_t code) {
  if (code == 0) return "baseline";
  if (code == 1) return "main";
  return "high";
}

}  // namespace

EncoderChoice encoder_choice_of(const EncoderSettings& encoder) {
  return {.encoder = encoder.encoder,
          .profile = encoder.profile,
          .quality = encoder.quality,
          .encoder_settings = encoder.encoder_settings,
          .video_kbps = encoder.video_kbps,
          .keyframe_s = encoder.keyframe_s,
          .audio_kbps = encoder.audio_kbps,
          .mode_flag_a = encoder.capped,
          .vbr = encoder.vbr,
          .hw_flag = encoder.b_frames};
}

ziroraraz::VideoEncoderSettings output_video_encoder(const EncoderSettings& encoder) {
  // The size and the rate are the output's own; the engine sets them.
  const auto params = encoder_params(encoder_choice_of(encoder), 0, 0, 1, false);
  ziroraraz::VideoEncoderSettings v;
  // Codes 4, 3 and 1 are matched by number, and the remaining ones fall back to CBR.
  v.rate_control = params.rate_control == 4   ? "CRF"
                   : params.rate_control == 3 ? "CQP"
                   : params.rate_control == 1 ? "VBR"
                                              : "CBR";
  // A fixed quality keeps the bitrate for an encoder that has no constant-quality mode.
  v.bitrate_kbps = params.bitrate_kbps;
  // A quality of 60 is sent as 51; with none set, v.quality keeps its default.
  if (encoder.quality) v.quality = std::min<std::uint32_t>(*encoder.quality, 51);
  v.software = params.is_x264;
  v.keyframe_s = params.keyframe_s;
  v.profile = std::string(profile_name(params.profile));
  if (params.has_preset) v.preset = std::string(ziroraraz::kX264Presets[params.preset]);
  if (params.has_tune) v.tune = std::string(ziroraraz::kX264Tunes[params.tune]);
  return v;
}

std::uint32_t output_sound_kbps(const EncoderSettings& encoder) {
  return std::clamp<std::uint32_t>(encoder.audio_kbps, 64, 320);
}

void log_engine_draws(const EncoderSettings& encoder, bool recording) {
  const auto params = encoder_params(encoder_choice_of(encoder), 0, 0, 1, false);
  // The bitrate logged is the one in the settings, not the one the rules worked out.
  base::log_info(kTarget, "Corvalith's own engine draws codec={} kbps={} recording={}",
                 params.is_hevc ? "HEVC" : "H.264", encoder.video_kbps, recording);
}

}  // namespace corvalith::studio
