/*
 * Opens a capture feed for one display, window or camera, polls it until a usable picture arrives,
 * and returns that picture as packed RGBA no wider than asked. The entry points differ in how they
 * open the feed and how long they wait; after that they share one polling loop, which converts
 * whichever pixel layout the feed delivers. The feed is a local of each call, so the call gives it
 * up on return, with a picture or without.
 */
#include "ziroraraz/capture/capture_still.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include "ziroraraz/capture/ffmpeg_source.hpp"
#include "ziroraraz/capture/screen_capture.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

// The X server answers a first picture at once; a camera may take a few seconds to
// settle its exposure and start sending.
constexpr auto kScreenDeadline = std::chrono::seconds(3);
constexpr auto kCameraDeadline = std::chrono::seconds(8);
constexpr auto kLook = std::chrono::milliseconds(10);

// The box a still is fitted into: its width, and room for a tall picture.
EngineParams still_box(std::uint32_t width) {
  EngineParams params;
  // An odd width is rounded up and 2 is the least: 101 gives a box of 102 by 408, and 0 gives 2 by
  // 8. fit_still later brings the picture down to the width really asked for.
  params.width = std::max<std::uint32_t>(width + (width % 2), 2);
  params.height = params.width * 4;
  params.fps = 30;
  return params;
}

// Nearest-neighbour to `width` wide, the shape kept; BGRA comes out as RGBA.
StillPicture fit_still(const std::uint8_t* pixels, std::uint32_t w, std::uint32_t h, std::uint32_t width, bool bgra) {
  // A picture narrower than asked keeps its own width, so a still is never enlarged.
  const std::uint32_t out_w = std::min(width, w);
  // The product is taken in 64 bits so that it can't wrap. 640 by 480 at width 100 gives 75 rows;
  // 1000 by 4 divides to 0 and is raised to 1.
  const auto out_h = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::uint64_t{h} * out_w / w));
  StillPicture still{.rgba = {}, .width = out_w, .height = out_h};
  scale_bgrx_picture({pixels, static_cast<std::size_t>(w) * h * 4}, w, h, w * 4, out_w, out_h, still.rgba);
  if (bgra) {
    for (std::size_t i = 0; i + 3 < still.rgba.size(); i += 4) std::swap(still.rgba[i], still.rgba[i + 2]);
  }
  return still;
}

std::optional<StillPicture> as_still(const SourcePicture& picture, std::uint32_t width) {
  if (const auto* screen = std::get_if<ScreenPicture>(&picture)) {
    // Nothing here means "not usable yet": first_picture goes on looking instead of failing.
    if (!screen->bytes || screen->width == 0 || screen->height == 0) return std::nullopt;
    return fit_still(screen->bytes->data(), screen->width, screen->height, width, true);
  }
  std::optional<RgbaPicture> rgba;
  if (const auto* nv12 = std::get_if<Nv12Picture>(&picture)) {
    rgba = nv12_to_rgba(*nv12);
  } else {
    rgba = std::get<RgbaPicture>(picture);
  }
  if (!rgba || !rgba->bytes || rgba->width == 0 || rgba->height == 0) return std::nullopt;
  return fit_still(rgba->bytes->data(), rgba->width, rgba->height, width, false);
}

// The feed's first picture, or the error it reports, or a deadline's text.
EngineResult<StillPicture> first_picture(PictureFeed& feed, std::uint32_t width, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    // The picture is looked for before the error, so one delivered just before the source ended
    // still counts. One that as_still refuses falls through to the error check and the next look.
    if (auto picture = feed.take_picture(monotonic_now_ns())) {
      if (auto still = as_still(*picture, width)) return std::move(*still);
    }
    if (auto error = feed.progress().error) return std::unexpected(message_error(std::move(*error)));
    std::this_thread::sleep_for(kLook);
  }
  return std::unexpected(message_error("no picture came"));
}

}  // namespace

EngineResult<StillPicture> take_display_still(std::uint32_t index, std::uint32_t width) {
  spec::ScreenCapture spec;
  spec.screen_index = index;
  spec.capture_cursor = false;
  auto feed = open_screen_feed(spec, still_box(width));
  if (!feed) return std::unexpected(std::move(feed.error()));
  return first_picture(**feed, width, kScreenDeadline);
}

EngineResult<StillPicture> take_window_still(std::uint32_t window, std::uint32_t width) {
  spec::WindowCapture spec;
  spec.window = window;
  spec.capture_cursor = false;
  auto feed = open_window_feed(spec, still_box(width));
  if (!feed) return std::unexpected(std::move(feed.error()));
  return first_picture(**feed, width, kScreenDeadline);
}

EngineResult<StillPicture> take_camera_still(const std::string& device, std::uint32_t width,
                                             const CaptureDevices& devices) {
  // No size is asked of the camera, so all the shrinking to `width` happens in fit_still.
  auto opened = open_camera(CameraRequest{.dev = device, .fps = std::nullopt, .size = std::nullopt},
                            devices.camera_input, devices.cameras());
  if (!opened) return std::unexpected(std::move(opened.error()));
  auto feed = ffmpeg_capture_feed(std::move(*opened));
  return first_picture(*feed, width, kCameraDeadline);
}

}  // namespace corvalith::ziroraraz
