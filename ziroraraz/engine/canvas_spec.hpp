// What an output or a frame tap asks the frame to draw, and the request the draw
// stage works from. Equal specs in one frame share one rendering.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

struct ExtraQuality {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t scaling = 0;
  std::uint32_t kbps = 0;  // the quality's video bitrate
  friend bool operator==(const ExtraQuality&, const ExtraQuality&) = default;
};

// The vertical picture cut from a larger one: the mode (a bounds type) and the
// size of the picture it is cut from.
struct CanvasCrop {
  std::uint8_t mode = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  friend bool operator==(const CanvasCrop&, const CanvasCrop&) = default;
};

struct CanvasSpec {
  std::vector<std::uint64_t> extra_tracks;
  std::vector<std::string> names;
  std::vector<ExtraQuality> extra_qualities;
  std::optional<std::string> scene;  // none: the program's scenes
  std::uint64_t main_track = 0;      // 0..6; 6 = a mix of the output's own
  std::optional<CanvasCrop> crop;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t rate_divisor = 1;
  std::uint8_t audience = 0;  // 0 any, 1 stream, 2 recording
  friend bool operator==(const CanvasSpec&, const CanvasSpec&) = default;
};

}  // namespace corvalith::ziroraraz
