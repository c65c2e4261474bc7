// Why frames were missed, in words for the statistics: which part of the frame loop
// fell behind and what the user can do about it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvalith::studio {

struct FrameNotice {
  std::string title;
  std::string detail;
  friend bool operator==(const FrameNotice&, const FrameNotice&) = default;
};

// From the frames missed in render, those the encoders held the loop back for, those
// the encoder skipped and the missed ones that waited for the graphics card; none
// when nothing was missed.
[[nodiscard]] std::optional<FrameNotice> frame_pacing_notice(std::uint32_t render_missed, std::uint32_t held,
                                                             std::uint32_t encoder_skipped, std::uint32_t gpu_waited);

}  // namespace corvalith::studio
