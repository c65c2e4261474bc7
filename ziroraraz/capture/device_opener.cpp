/*
 * Turns a source's description into a running picture feed. Cameras are opened through FFmpeg and
 * wrapped in the feed class here, while screens, windows and sounds go to openers of their own.
 * The wrapper owns the capture and reads the state that FFmpeg's reader thread fills, so polling
 * it never waits for a whole picture to come through the pipe.
 */
#include "ziroraraz/capture/device_opener.hpp"

#include "ziroraraz/capture/screen_capture.hpp"
#include "ziroraraz/capture/sound_device_feed.hpp"

namespace corvalith::ziroraraz {
namespace {

class FfmpegCaptureFeed final : public PictureFeed {
 public:
  explicit FfmpegCaptureFeed(FfmpegCapture capture) : capture_(std::move(capture)) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override {
    auto& shared = *capture_.picture.shared();
    // A capture writes pictures of one layout, so one of the two slots stays empty and the order
    // costs nothing but a short lock.
    if (auto p = take_latest_nv12(shared)) return SourcePicture{std::move(p->picture)};
    if (auto p = take_latest_rgba(shared)) return SourcePicture{std::move(p->picture)};
    return std::nullopt;
  }
  FeedProgress progress() const override {
    auto& shared = *capture_.picture.shared();
    // Holds nothing while the reader runs, and empty text once it ended with no error line kept.
    auto error = ended_source_error(shared);
    // FFmpeg that ended without a word still ended: say so rather than nothing.
    if (error && error->empty()) error = "FFmpeg stopped sending pictures";
    return {shared.units_read.load(), std::move(error)};
  }
  bool has_sound() const override { return capture_.sound.has_value(); }

 private:
  FfmpegCapture capture_;
};

}  // namespace

std::shared_ptr<PictureFeed> ffmpeg_capture_feed(FfmpegCapture capture) {
  return std::make_shared<FfmpegCaptureFeed>(std::move(capture));
}

SourceOpener make_device_opener(CaptureDevices devices) {
  return [devices = std::move(devices)](const SourceSpec& spec,
                                        const EngineParams& params) -> EngineResult<std::shared_ptr<PictureFeed>> {
    if (const auto* cam = std::get_if<spec::Camera>(&spec)) {
      CameraRequest request{cam->device, cam->fps, std::nullopt};
      // Both sides must be positive for a size to be asked at all: 1280 by 0 leaves the request
      // without one, and a negative side never reaches the unsigned cast.
      if (cam->resolution && cam->resolution->first > 0 && cam->resolution->second > 0) {
        request.size = std::pair{static_cast<std::uint32_t>(cam->resolution->first),
                                 static_cast<std::uint32_t>(cam->resolution->second)};
      }
      // The cameras are listed anew on each opening, so one plugged in after the opener was made
      // can be found.
      auto opened = open_camera(request, devices.camera_input, devices.cameras());
      if (!opened) return std::unexpected(opened.error());
      return ffmpeg_capture_feed(std::move(*opened));
    }
    if (const auto* screen = std::get_if<spec::ScreenCapture>(&spec)) return open_screen_feed(*screen, params);
    if (const auto* window = std::get_if<spec::WindowCapture>(&spec)) return open_window_feed(*window, params);
    if (std::holds_alternative<spec::AppAudio>(spec) || std::holds_alternative<spec::DesktopAudio>(spec) ||
        std::holds_alternative<spec::MicrophoneAudio>(spec)) {
      return open_sound_feed(spec);
    }
    return std::unexpected(not_available("capturing this kind of source"));
  };
}

}  // namespace corvalith::ziroraraz
