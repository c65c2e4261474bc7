/*
 * Turns the media engine's answer into encoder set-ups, and a canvas into a short list of sizes
 * and rates to measure. encoder_candidates asks the engine and passes the result to
 * candidates_from_options, which needs no engine and puts hardware ahead of x264.
 * bench_rung_ladder works on numbers alone: it raises and evens the canvas, chooses target short
 * sides, and lets scaled work out the long side. Both sides stay even throughout, as NV12's halved
 * chroma needs.
 */
#include "studio/outputs/bench_candidates.hpp"

#include <algorithm>
#include <cmath>

#include "ziroraraz/encode/ffmpeg/encoder_probe.hpp"

namespace corvalith::studio {
namespace {

constexpr std::uint32_t kMinWidth = 128;
constexpr std::uint32_t kMinHeight = 72;

std::uint32_t even_down(std::uint32_t v) { return v & ~1U; }

// A name outside the table keeps the generic label and the Nvenc family; a family other than X264
// is what makes is_hardware true for it.
BenchCandidate hardware_candidate(const std::string& name) {
  struct Known {
    std::string_view name, label;
    EncoderFamily family;
  };
  static constexpr Known kKnown[] = {{"h264_nvenc", "NVIDIA NVENC", EncoderFamily::Nvenc},
                                     {"h264_qsv", "Intel Quick Sync", EncoderFamily::Qsv},
                                     {"h264_amf", "AMD AMF", EncoderFamily::Amf},
                                     {"h264_mf", "Hardware (Media Foundation)", EncoderFamily::MediaFoundation}};
  BenchCandidate c{name, std::string(kHardwareEncoderId), "Hardware (FFmpeg)", name, std::nullopt, EncoderFamily::Nvenc};
  for (const auto& k : kKnown) {
    if (k.name == name) {
      c.label = k.label;
      c.family = k.family;
    }
  }
  return c;
}

// The canvas scaled so that its short side becomes `t`, keeping the aspect ratio.
BenchRung scaled(std::uint32_t w, std::uint32_t h, std::uint32_t t, std::uint32_t fps) {
  if (w >= h) {
    const std::uint32_t nh = std::min(h, even_down(std::max(t, kMinHeight)));
    // 1920x1080 with t = 480 gives 853.3, rounded to 853 and then evened down to 852.
    const auto nw = static_cast<std::uint32_t>(std::lround(static_cast<double>(nh) * w / h));
    return {std::max(even_down(nw), kMinWidth), nh, fps};
  }
  const std::uint32_t nw = std::min(w, even_down(std::max(t, kMinWidth)));
  const auto nh = static_cast<std::uint32_t>(std::lround(static_cast<double>(nw) * h / w));
  return {nw, std::max(even_down(nh), kMinHeight), fps};
}

}  // namespace

std::vector<BenchCandidate> candidates_from_options(const std::optional<std::string>& hardware, bool x264_usable) {
  std::vector<BenchCandidate> out;
  if (hardware && *hardware != "libx264") out.push_back(hardware_candidate(*hardware));
  if (x264_usable) {
    for (const char* preset : {"faster", "veryfast", "superfast", "ultrafast"}) {
      out.push_back({"libx264", std::string(kSoftwareEncoderId), std::string("x264 (") + preset + ")", "libx264",
                     preset, EncoderFamily::X264});
    }
  }
  return out;
}

std::vector<BenchCandidate> encoder_candidates(const std::atomic<bool>& cancel) {
  if (cancel.load()) return {};
  auto [hardware, x264] = ziroraraz::benchmark_encoder_options(&cancel);
  // The flag may have been set during the probe, so its answer is dropped.
  if (cancel.load()) return {};
  return candidates_from_options(hardware, x264);
}

std::vector<BenchRung> bench_rung_ladder(std::uint32_t canvas_width, std::uint32_t canvas_height,
                                         std::uint32_t canvas_fps, bool allow_4k) {
  // Each side is raised on its own, so 100x50 becomes 128x72 and its aspect ratio changes.
  const std::uint32_t w = even_down(std::max(canvas_width, kMinWidth));
  const std::uint32_t h = even_down(std::max(canvas_height, kMinHeight));
  const std::uint32_t s = std::min(w, h);
  const std::uint32_t cap = allow_4k ? 2160 : 1080;
  const std::uint32_t f = canvas_fps >= 60 ? 60 : 30;
  std::vector<BenchRung> out;
  auto add = [&](BenchRung r) {
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  };
  // A target at or above the short side returns the canvas itself, so nothing is scaled up.
  auto at = [&](std::uint32_t t, std::uint32_t fps) { return t >= s ? BenchRung{w, h, fps} : scaled(w, h, t, fps); };
  const std::uint32_t top = std::min(s, cap);
  add(at(top, f));
  if (allow_4k) {
    for (std::uint32_t t : {1440U, 1080U}) {
      if (t < top) add(at(t, f));
    }
  }
  if (s > 720) add(at(720, f));
  // A 60 fps canvas also gets a 30 fps rung, at 720 or at its own short side if that is smaller.
  if (canvas_fps > 59) add(at(std::min({s, cap, 720U}), 30));
  if (s > 480) add(at(480, 30));
  return out;
}

}  // namespace corvalith::studio
