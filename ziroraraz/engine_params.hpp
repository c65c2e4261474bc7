// What the Studio starts the engine with: the canvas and sound rates, plus the
// default encoding settings that device opening and outputs read.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::ziroraraz {

struct EngineParams {
  std::uint32_t width = 1920;   // even
  std::uint32_t height = 1080;  // even
  std::uint32_t fps = 30;       // 1 to 240
  std::uint32_t sample_rate_hz = 48000;
  std::uint32_t audio_buffer_ms = 40;
  bool ntsc = false;  // the rate runs at fps × 1000/1001
};

// The Studio's encoder settings record; the engine keeps it with the canvas size
// and rate written in, and hands it on without reading it.
struct VideoEncoderSettings {
  std::string rate_control = "CBR";  // "CBR", "VBR", "CRF" (x264's) or "CQP"
  std::uint32_t bitrate_kbps = 6000;
  // The quality level of "CRF" and "CQP", 0 best (lossless for x264) to 51 worst.
  std::uint32_t quality = 23;
  // x264 itself, not the engine's pick among the H.264 encoders.
  bool software = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps_num = 30;
  std::uint32_t fps_den = 1;
  std::string preset = "veryfast";
  std::string tune;
  std::string profile = "high";
  std::uint32_t keyframe_s = 2;
};

struct AudioEncoderSettings {
  std::uint32_t sample_rate_hz = 48000;
  std::uint32_t first = 2;    // the Studio passes 2 and 10
  std::uint32_t second = 10;
};

struct CanvasRate {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t rate_num = 30;
  std::uint32_t rate_den = 1;
  friend bool operator==(const CanvasRate&, const CanvasRate&) = default;
};

// fps/1, or fps×1000 over 1001 for the fractional rates.
[[nodiscard]] CanvasRate canvas_of(const EngineParams& p);
// 1e9/fps ns, or 1.001e12/(fps×1000) ns for the fractional variant; fps 0 counts as 1.
[[nodiscard]] std::uint64_t frame_period_ns(std::uint32_t fps, bool ntsc);

}  // namespace corvalith::ziroraraz
