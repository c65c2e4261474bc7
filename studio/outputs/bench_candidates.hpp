// What the encoder benchmark tries: the H.264 encoder set-ups of this machine, in
// the order they are measured, and the ladder of output sizes, largest first.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/settings/auto_config_view.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kHardwareEncoderId = "ffmpeg_hardware";
inline constexpr std::string_view kSoftwareEncoderId = "obs_x264";

struct BenchCandidate {
  std::string encoder;
  std::string studio_encoder_id;
  std::string label;
  std::optional<std::string> ffmpeg_encoder;
  std::optional<std::string> preset;
  EncoderFamily family = EncoderFamily::X264;
  bool operator==(const BenchCandidate&) const = default;
};

[[nodiscard]] inline bool is_hardware(const BenchCandidate& c) { return c.family != EncoderFamily::X264; }

struct BenchRung {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  bool operator==(const BenchRung&) const = default;
};

// The list for the hardware encoder in use (if any) and whether libx264 runs here.
[[nodiscard]] std::vector<BenchCandidate> candidates_from_options(const std::optional<std::string>& hardware,
                                                                  bool x264_usable);
// Asks the media engine; empty when the flag is set.
[[nodiscard]] std::vector<BenchCandidate> encoder_candidates(const std::atomic<bool>& cancel);

[[nodiscard]] std::vector<BenchRung> bench_rung_ladder(std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                       std::uint32_t canvas_fps, bool allow_4k);

}  // namespace corvalith::studio
