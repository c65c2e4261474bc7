/*
 * Opens a camera or screen for one still picture and shrinks it for display. The two thumbnail
 * functions build a spec and hand it to first_picture, which opens the feed, polls it until
 * as_rgba accepts a picture, and passes that to scale_thumbnail. The feed is held by a local
 * variable, so this code lets go of it on return. The picker's variant sorts errors by their text
 * into an expected absence or a real failure.
 */
#include "ziroraraz/engine/status/device_thumbnails.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "ziroraraz/capture/device_opener.hpp"
#include "ziroraraz/capture/ffmpeg_source.hpp"
#include "ziroraraz/engine/picture_checks.hpp"

namespace corvalith::ziroraraz {
namespace {

// Sizes outside the range move to its nearer end: 10 gives 64 and 1000 gives 320. The result is
// never 0, which scale_thumbnail would take as a request to leave the picture alone.
std::uint32_t thumbnail_width(std::uint32_t size) { return std::clamp<std::uint32_t>(size, 64, 320); }

// nullopt means this one picture can't be used, not that the device failed: first_picture then
// goes on polling. The bytes are copied at the end because the picture only shares them.
std::optional<Thumbnail> as_rgba(SourcePicture picture) {
  picture = convert_screen_picture(std::move(picture));
  if (const auto* nv12 = std::get_if<Nv12Picture>(&picture)) {
    auto rgba = nv12_to_rgba(*nv12);
    if (!rgba) return std::nullopt;
    picture = std::move(*rgba);
  }
  const auto* rgba = std::get_if<RgbaPicture>(&picture);
  if (rgba == nullptr || !rgba->bytes) return std::nullopt;
  // The scaler indexes the bytes by width and height alone, so their size has to be checked before
  // a picture gets that far.
  if (!check_rgba_picture(rgba->width, rgba->height, rgba->bytes->size())) return std::nullopt;
  return Thumbnail{*rgba->bytes, rgba->width, rgba->height};
}

EngineResult<Thumbnail> first_picture(const SourceSpec& spec, const EngineParams& params, std::uint32_t width,
                                      const CancelFlag& cancel, const SourceOpener& given,
                                      std::chrono::milliseconds wait, std::chrono::milliseconds poll,
                                      const std::string& timeout_text) {
  const auto open = given ? given : make_device_opener();
  auto feed = open(spec, params);
  if (!feed) return std::unexpected(feed.error());
  // The wait starts once the device is open, so a slow open isn't counted against it.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    // Checked before each take, so a flag set during the sleep is noticed about one poll later.
    // With a null flag the request can't be cancelled.
    if (cancel && cancel->load()) return std::unexpected(message_error("thumbnail request cancelled"));
    if (auto picture = (*feed)->take_picture(monotonic_now_ns())) {
      if (auto rgba = as_rgba(std::move(*picture))) return scale_thumbnail(std::move(*rgba), width);
    }
    std::this_thread::sleep_for(poll);
  }
  return std::unexpected(message_error(timeout_text));
}

// One pass of the triangle filter along rows (the picture transposed on the way, so
// two passes scale both sides).
std::vector<float> scale_rows_transposed(const std::vector<float>& in, std::uint32_t w, std::uint32_t h,
                                         std::uint32_t out_w) {
  std::vector<float> out(static_cast<std::size_t>(out_w) * h * 4, 0.0F);
  const double ratio = static_cast<double>(w) / out_w;
  // When shrinking, the triangle reaches as many input pixels to each side as one output pixel
  // covers. The lower limit of 1 keeps at least one pixel within reach of a centre when the ratio
  // is 1 or less.
  const double support = std::max(1.0, ratio);
  for (std::uint32_t x = 0; x < out_w; ++x) {
    // Pixel centres lie at half steps. From 8 to 2 pixels the ratio is 4, so x = 0 is centred on
    // 1.5 and takes pixels 0 to 5 with the weights 0.625, 0.875, 0.875, 0.625, 0.375 and 0.125.
    const double centre = (x + 0.5) * ratio - 0.5;
    const auto first = static_cast<std::int64_t>(std::floor(centre - support));
    const auto last = static_cast<std::int64_t>(std::ceil(centre + support));
    std::vector<std::pair<std::uint32_t, float>> taps;
    double total = 0;
    for (auto i = std::max<std::int64_t>(first, 0); i <= std::min<std::int64_t>(last, w - 1); ++i) {
      const double weight = 1.0 - std::abs(static_cast<double>(i) - centre) / support;
      if (weight <= 0) continue;
      taps.emplace_back(static_cast<std::uint32_t>(i), static_cast<float>(weight));
      total += weight;
    }
    if (taps.empty()) {
      taps.emplace_back(static_cast<std::uint32_t>(std::clamp<double>(std::round(centre), 0, w - 1)), 1.0F);
      total = 1;
    }
    for (std::uint32_t y = 0; y < h; ++y) {
      // Column x of the result is stored as row x, so the output is h wide and out_w tall.
      float* dst = &out[(static_cast<std::size_t>(x) * h + y) * 4];
      for (const auto& [i, weight] : taps) {
        const float* src = &in[(static_cast<std::size_t>(y) * w + i) * 4];
        for (int c = 0; c < 4; ++c) dst[c] += src[c] * weight;
      }
      // Near an edge part of the triangle falls outside the picture. Dividing by the weights
      // really used, 3.5 in the example above, keeps the border from darkening.
      for (int c = 0; c < 4; ++c) dst[c] = static_cast<float>(dst[c] / total);
    }
  }
  return out;
}

}  // namespace

Thumbnail scale_thumbnail(Thumbnail picture, std::uint32_t width) {
  if (picture.width <= width || width == 0) return picture;
  // Multiplied in 64 bits before dividing. 4000 by 3 at width 320 gives 960 / 4000 = 0, which is
  // raised to 1 row.
  const auto height = static_cast<std::uint32_t>(
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(width) * picture.height / picture.width));
  // The values stay floats between the two passes, so they are rounded only once, at the end.
  std::vector<float> pixels(picture.bytes.begin(), picture.bytes.end());
  const auto across = scale_rows_transposed(pixels, picture.width, picture.height, width);  // height × width
  const auto both = scale_rows_transposed(across, picture.height, width, height);           // width × height
  Thumbnail out{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4), width, height};
  for (std::size_t i = 0; i < out.bytes.size(); ++i) {
    out.bytes[i] = static_cast<std::uint8_t>(std::clamp(std::lround(both[i]), 0L, 255L));
  }
  return out;
}

EngineResult<Thumbnail> camera_thumbnail(const std::string& camera, std::uint32_t size, const CancelFlag& cancel,
                                         const SourceOpener& open, const ThumbnailTiming& timing) {
  EngineParams params;
  return first_picture(spec::Camera{camera, std::nullopt, std::nullopt}, params, thumbnail_width(size), cancel, open,
                       timing.camera_wait, timing.poll, "the camera gave no picture in time");
}

EngineResult<Thumbnail> screen_thumbnail(std::uint32_t screen, std::uint32_t size, const CancelFlag& cancel,
                                         const SourceOpener& open, const ThumbnailTiming& timing) {
  const auto width = thumbnail_width(size);
  EngineParams params;
  params.width = width;  // the capture's picture bound on both sides
  params.height = width;
  spec::ScreenCapture spec;
  spec.screen_index = screen;
  spec.capture_cursor = false;
  return first_picture(spec, params, width, cancel, open, timing.screen_wait, timing.poll,
                       "the screen gave no picture in time");
}

ThumbnailOutcome camera_thumbnail_for_picker(const std::string& camera, std::uint32_t size, const CancelFlag& cancel,
                                             const SourceOpener& open, const ThumbnailTiming& timing) {
  auto picture = camera_thumbnail(camera, size, cancel, open, timing);
  if (picture) return {ThumbnailOutcome::Kind::Picture, std::move(*picture), {}};
  auto text = engine_error_text(picture.error());
  // Matched by wording, so changing the timeout text in camera_thumbnail would turn a silent
  // camera into Failed. A cancelled request matches none of these and comes back as Failed with
  // its text.
  for (const char* expected : {"isn't connected", "isn't a camera", "gave no picture in time", "timed out opening"}) {
    if (text.find(expected) != std::string::npos) return {ThumbnailOutcome::Kind::Unavailable, {}, {}};
  }
  return {ThumbnailOutcome::Kind::Failed, {}, std::move(text)};
}

}  // namespace corvalith::ziroraraz
