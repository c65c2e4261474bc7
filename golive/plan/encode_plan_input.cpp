/*
 * Turns the Studio's video settings into the main canvas's profile, and a canvas profile into the
 * quality the plan compares with. The reference fit runs on such a profile and shares the
 * planner's own fitting code, so it follows the same rules as a real destination.
 */
#include "golive/plan/encode_plan_input.hpp"

#include "golive/plan/quality_resolution.hpp"

namespace corvalith::golive {

EncodeQuality canvas_quality(const CanvasProfile& profile) {
  EncodeQuality q = profile.quality;
  // The profile's own flag B is not carried over: a profile from `main_canvas_profile`, whose flag
  // C is false, starts with constant bitrate off.
  q.flag_b = profile.quality.flag_c;
  q.flag_c = profile.no_bframes;
  return q;
}

CanvasProfile main_canvas_profile(const VideoProfile& p) {
  CanvasProfile out;
  out.canvas_width = p.canvas_width;
  out.canvas_height = p.canvas_height;
  out.canvas_fps = p.fps;
  out.quality = {.width = p.output_width,
                 .height = p.output_height,
                 .fps = p.fps,
                 .kbps = p.kbps,
                 .keyframe_s = p.keyframe_s == 0 ? 2 : p.keyframe_s,
                 .audio_kbps = p.audio_kbps,
                 .codec = p.codec,
                 .canvas = DestinationCanvas::Main,
                 .flag_a = p.flag_a,
                 .flag_b = p.flag_b,
                 .flag_c = false};
  out.no_bframes = !p.b_frames;
  return out;
}

EncodeQuality fit_profile_to_reference_limits(const CanvasProfile& main) {
  PlatformLimits reference;
  reference.key = "reference";
  reference.label = "Kick";
  reference.codecs = {VideoCodec::H264};
  reference.max_long_side = 1920;
  reference.max_short_side = 1080;
  reference.max_fps = 60;
  reference.max_kbps = 6000;
  reference.max_audio_kbps = kNoLimit;
  auto fitted = fit_quality_to_limits(main, reference, SameAsMain{}, false);
  // When no fit comes back, the canvas's quality is used as it stands, without the reference
  // limits.
  return fitted ? fitted->quality : canvas_quality(main);
}

}  // namespace corvalith::golive
