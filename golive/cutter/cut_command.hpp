// The vertical cut: its settings' checks, the order in which FFmpeg encoders
// are tried, and the FFmpeg command line with the filter graph of each layout.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "golive/golive_config.hpp"

namespace corvalith::golive {

// "game: the box must be inside the picture and not tiny.", ...
[[nodiscard]] std::expected<void, std::string> check_cut_box(const CutBox& box, std::string_view name);
[[nodiscard]] std::expected<void, std::string> check_cut_config(const CutConfig& config);

struct CutterEncoder {
  std::string name;   // FFmpeg's encoder
  std::string where;  // "your graphics card" or "the processor"
  bool operator==(const CutterEncoder&) const = default;
};
[[nodiscard]] std::vector<CutterEncoder> cutter_encoder_order(bool processor);

[[nodiscard]] std::string cutter_filter_graph(const CutConfig& config, std::uint32_t source_width,
                                              std::uint32_t source_height);
// The arguments after the program's name.
[[nodiscard]] std::vector<std::string> cutter_ffmpeg_args(const CutConfig& config, std::uint32_t source_width,
                                                          std::uint32_t source_height, std::string_view encoder,
                                                          std::string_view output);

}  // namespace corvalith::golive
