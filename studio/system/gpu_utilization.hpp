// Reading the graphics card's use (measure_gpu_use samples it): nvidia-smi's lines,
// and the text a reading is shown as. No figure is made up: a software renderer such
// as lavapipe has no counters, and its reading is "not available".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvalith::studio {

// nvidia-smi's lines (one per GPU): the largest that reads as 0 to 100; none without one.
[[nodiscard]] std::optional<double> largest_nvidia_reading(std::string_view output);
// "42%" for a reading, "not available" without one.
[[nodiscard]] std::string gpu_utilization_text(std::optional<double> percent);

}  // namespace corvalith::studio
