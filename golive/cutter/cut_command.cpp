/*
 * Checks the settings for cutting a vertical picture out of a wide one and turns them into an
 * FFmpeg command line. Boxes are fractions of the source picture; crop_of makes them whole pixels,
 * cutter_filter_graph joins the crops into a graph ending in the label [v], and cutter_ffmpeg_args
 * maps that label to the encoder. The checks are separate calls that the builders don't make
 * themselves.
 */
#include "golive/cutter/cut_command.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace corvalith::golive {
namespace {

// Clears the lowest bit, so 453 becomes 452. The yuv420p output stores colour at half size in both
// directions and so needs even sides.
std::uint32_t even(std::uint32_t v) { return v & ~1U; }

// A fraction of a size: negative or not-a-number is 0, too large is clamped, the fraction dropped.
std::uint32_t part(double fraction, std::uint32_t size) {
  const double v = fraction * static_cast<double>(size);
  // Written as a negated test because a comparison with not-a-number is false; `v <= 0` would let
  // it through to the cast.
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

struct Crop {
  std::uint32_t w, h, x, y;
  [[nodiscard]] std::string text() const { return fmt::format("crop={}:{}:{}:{}", w, h, x, y); }
};

// Needs source sides of at least 2. On a 1920-wide source, w = 0.3333 gives 639 and then 638
// pixels. The offset is limited to what the width leaves over, so a box slightly past the edge is
// moved back inside.
Crop crop_of(const CutBox& b, std::uint32_t sw, std::uint32_t sh) {
  const auto side = [](std::uint32_t v, std::uint32_t size) { return even(v < 2 ? 2 : std::min(v, size)); };
  const std::uint32_t cw = side(part(b.w, sw), sw);
  const std::uint32_t ch = side(part(b.h, sh), sh);
  const std::uint32_t cx = std::min(sw > cw ? sw - cw : 0, even(part(b.x, sw)));
  const std::uint32_t cy = std::min(sh > ch ? sh - ch : 0, even(part(b.y, sh)));
  return {cw, ch, cx, cy};
}

// Scales until the target is covered, then crops the overhang evenly around the centre. A 640×480
// crop going into 1080×672 is scaled to 1080×810 and loses 138 rows, so there are no bars and no
// stretching.
std::string fill(std::uint32_t w, std::uint32_t h) {
  return fmt::format("scale={}:{}:force_original_aspect_ratio=increase,crop={}:{}", w, h, w, h);
}

}  // namespace

std::expected<void, std::string> check_cut_box(const CutBox& b, std::string_view name) {
  const auto within = [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; };
  if (!within(b.x) || !within(b.y) || !within(b.w) || !std::isfinite(b.h) || b.h < 0.02 || b.w < 0.02 || !within(b.h)) {
    return std::unexpected(std::string(name) + ": the box must be inside the picture and not tiny.");
  }
  // The small allowance absorbs rounding in the fractions: a sum of 1.00005 passes and 1.01
  // doesn't.
  if (b.x + b.w > 1.0001 || b.y + b.h > 1.0001) {
    return std::unexpected(std::string(name) + ": the box goes past the edge of the picture.");
  }
  return {};
}

std::expected<void, std::string> check_cut_config(const CutConfig& c) {
  if (auto game = check_cut_box(c.game, "game"); !game) return game;
  // The camera box isn't drawn in this layout, so a bad one is no reason to refuse the settings.
  if (c.layout != CutLayout::GameOnly) {
    if (auto camera = check_cut_box(c.camera, "camera"); !camera) return camera;
  }
  if (c.camera_share < 20 || c.camera_share > 60) return std::unexpected(std::string("camera_share: 20 to 60 percent of the height."));
  const bool size_ok = (c.width == 720 && c.height == 1280) || (c.width == 1080 && c.height == 1920);
  if (!size_ok) return std::unexpected(std::string("size: 1080×1920 or 720×1280."));
  if (c.fps != 30 && c.fps != 60) return std::unexpected(std::string("fps: 30 or 60."));
  if (c.kbps < 1000 || c.kbps > 12000) return std::unexpected(std::string("kbps: 1,000 to 12,000."));
  return {};
}

std::vector<CutterEncoder> cutter_encoder_order(bool processor) {
  if (processor) return {{"libx264", "the processor"}};
  // The three graphics card encoders come before libx264, which runs without such hardware and so
  // closes the list.
  return {{"h264_nvenc", "your graphics card"},
          {"h264_qsv", "your graphics card"},
          {"h264_amf", "your graphics card"},
          {"libx264", "the processor"}};
}

std::string cutter_filter_graph(const CutConfig& c, std::uint32_t source_width, std::uint32_t source_height) {
  const std::uint32_t sw = source_width < 3 ? 2 : source_width;
  const std::uint32_t sh = source_height < 3 ? 2 : source_height;
  const std::string tail = fmt::format("fps={},format=yuv420p[v]", c.fps);
  const Crop game = crop_of(c.game, sw, sh);
  const Crop camera = crop_of(c.camera, sw, sh);
  switch (c.layout) {
    case CutLayout::GameOnly:
      return "[0:v]" + game.text() + "," + fill(c.width, c.height) + "," + tail;
    case CutLayout::CameraTop:
    case CutLayout::HalfHalf: {
      const std::uint32_t share = c.layout == CutLayout::HalfHalf ? 50 : c.camera_share;
      // Multiplying before dividing keeps the precision: 35 percent of 1920 is 672. The bottom
      // takes whatever is left, 1248, so the stacked parts add up to the exact height.
      const std::uint32_t top = even(share * c.height / 100);
      const std::uint32_t bottom = c.height - top;
      // An input label can feed just one chain, hence the split. Both parts get the same width
      // because vstack requires it.
      return "[0:v]split=2[c][g];[c]" + camera.text() + "," + fill(c.width, top) + "[top];[g]" + game.text() + "," +
             fill(c.width, bottom) + "[bottom];[top][bottom]vstack=inputs=2," + tail;
    }
    case CutLayout::SmallCamera: {
      const std::uint32_t camw = even(c.width * 42 / 100);
      // The small camera keeps its own shape. At 1080 wide it is 452 across, and a 640×480 crop
      // becomes 338 high; the offsets are then 585 and 57. The product is taken in 64 bits because
      // a large source could overflow 32.
      std::uint32_t camh = even(static_cast<std::uint32_t>(static_cast<std::uint64_t>(camera.h) * camw /
                                                           std::max<std::uint32_t>(camera.w, 1)));
      if (camh < 3) camh = 2;
      const std::uint32_t ox = c.width - (c.width * 4 / 100 + camw);
      const std::uint32_t oy = c.height * 3 / 100;
      return "[0:v]split=2[c][g];[g]" + game.text() + "," + fill(c.width, c.height) + "[bg];[c]" + camera.text() +
             fmt::format(",scale={}:{}[cam];[bg][cam]overlay={}:{},", camw, camh, ox, oy) + tail;
    }
  }
  return {};
}

std::vector<std::string> cutter_ffmpeg_args(const CutConfig& c, std::uint32_t source_width, std::uint32_t source_height,
                                            std::string_view encoder, std::string_view output) {
  // The media arrives on standard input, so -nostdin must stop FFmpeg from reading it as key
  // commands. The question mark in 0:a? lets a stream without sound through. At 60 fps, -g is 120,
  // a keyframe at least every two seconds.
  std::vector<std::string> a{"-hide_banner", "-loglevel",  "warning", "-nostdin", "-fflags",         "+genpts",
                             "-analyzeduration", "1000000", "-probesize", "1000000", "-hwaccel", "auto",
                             "-f",           "flv",       "-i",      "pipe:0",   "-filter_complex",
                             cutter_filter_graph(c, source_width, source_height),
                             "-map",         "[v]",       "-map",    "0:a?",     "-c:v",            std::string(encoder),
                             "-b:v",         fmt::format("{}k", c.kbps), "-maxrate", fmt::format("{}k", c.kbps),
                             "-bufsize",     fmt::format("{}k", 2 * c.kbps), "-g", std::to_string(2 * c.fps)};
  if (encoder == "h264_videotoolbox") {
    a.insert(a.end(), {"-realtime", "1"});
  } else if (encoder == "libx264") {
    a.insert(a.end(), {"-preset", "veryfast", "-tune", "zerolatency"});
  }
  // Options apply to the file named after them, so the output goes last. Sound is copied without
  // re-encoding.
  a.insert(a.end(), {"-c:a", "copy", "-f", "flv", std::string(output)});
  return a;
}

}  // namespace corvalith::golive
