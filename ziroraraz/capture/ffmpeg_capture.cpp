/*
 * Probes an FFmpeg input, settles the size, rate and colour handling from what the probe found,
 * then starts one FFmpeg child for the picture and, if asked, a second for the sound. Failures are
 * sorted into kinds so that a caller can tell an absent device from one that broke. The picture
 * starts first; if the sound then fails, returning drops the capture, which stops the picture's
 * FFmpeg too.
 */
#include "ziroraraz/capture/ffmpeg_capture.hpp"

#include <algorithm>

#include "ziroraraz/capture/media_probe.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::ziroraraz {

std::expected<FfmpegCapture, CaptureOpenError> open_ffmpeg_capture(const CaptureRequest& request) {
  using Kind = CaptureOpenError::Kind;
  const auto program = engine_ffmpeg_path();
  if (!program) return std::unexpected(CaptureOpenError{Kind::Unavailable, message_error(kNeedsFfmpeg)});
  auto probed = probe_media(*program, request.picture_input);
  if (!probed) {
    const auto& e = probed.error();
    if (e.run && e.run->kind == FfmpegRunError::Kind::TimedOut) return std::unexpected(CaptureOpenError{Kind::TimedOut, {}});
    const std::string& text = e.run ? e.run->text : e.text;
    // An error with no text is counted as a missing device, like the two messages FFmpeg gives for
    // one.
    const bool missing = text.empty() || text.find("Could not find video device") != std::string::npos ||
                         text.find("No such file or directory") != std::string::npos;
    return std::unexpected(CaptureOpenError{missing ? Kind::Unavailable : Kind::Failed,
                                            message_error("FFmpeg couldn't open it")});
  }
  if (probed->kind != ProbeKind::Video) {
    return std::unexpected(CaptureOpenError{Kind::Failed, message_error("it has no picture")});
  }
  const auto size = fit_even_size(probed->width, probed->height, request.max_width, request.max_height);
  const std::uint32_t asked = std::max(request.fps, 1U);
  // The source's own rate is the ceiling: 60 asked of a 30 fps camera gives 30. A probed rate of 0
  // means unknown, so the asked rate stands.
  const std::uint32_t rate = probed->fps == 0 ? asked : std::min(asked, probed->fps);
  FfmpegSourceOutput output = source_output::Rgba{size.width, size.height};
  if (request.nv12) {
    // With no matrix reported, the probed height decides, not the fitted one: a 1280 by 720 input
    // shrunk to 640 by 360 still counts as BT.709.
    const bool bt709 = probed->matrix == ColourMatrix::Unknown ? probed->height >= 720
                                                              : probed->matrix == ColourMatrix::Bt709;
    output = source_output::Nv12{bt709, probed->full_range, size.width, size.height};
  }
  auto picture = spawn_ffmpeg_source(*program, request.picture_input, output, rate,
                                     std::make_shared<FfmpegSourceShared>());
  if (!picture) return std::unexpected(CaptureOpenError{Kind::Failed, picture.error()});
  FfmpegCapture capture{std::move(*picture), std::nullopt, size.width, size.height};
  if (request.sound_input) {
    auto sound = spawn_ffmpeg_source(*program, *request.sound_input, source_output::Sound{}, rate,
                                     std::make_shared<FfmpegSourceShared>());
    if (!sound) return std::unexpected(CaptureOpenError{Kind::Failed, sound.error()});
    capture.sound = std::move(*sound);
  }
  return capture;
}

EngineResult<FfmpegCapture> open_ffmpeg_capture_rgba(CaptureRequest request) {
  request.nv12 = false;
  auto opened = open_ffmpeg_capture(request);
  if (opened) return std::move(*opened);
  if (opened.error().kind == CaptureOpenError::Kind::TimedOut) {
    return std::unexpected(message_error("FFmpeg timed out opening it"));
  }
  // A timeout is the one failure that carries no error, and it was handled above; each other
  // return in open_ffmpeg_capture fills it, which this dereference relies on.
  return std::unexpected(*opened.error().error);
}

}  // namespace corvalith::ziroraraz
