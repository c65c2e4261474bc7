// How busy the graphics card is, as one percentage, from what this computer's
// drivers tell: the kernel's busy figure of each card (the counters the Vulkan
// driver's card keeps; a software renderer such as lavapipe has none), then NVIDIA's
// nvidia-smi. No figure is made up: without either the reading is "not available".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::studio {

// The busiest card's "device/gpu_busy_percent" under the DRM class folder
// ("/sys/class/drm"), held to 0..100; none when no card reports one.
[[nodiscard]] std::optional<double> busiest_card_percent(const std::filesystem::path& drm_folder);
// nvidia-smi's lines (one per GPU): the largest that reads as 0 to 100; none without one.
[[nodiscard]] std::optional<double> largest_nvidia_reading(std::string_view output);
// One sample; blocks while nvidia-smi runs (at most 5 s).
[[nodiscard]] std::optional<double> sample_gpu_utilization();
// "42%" for a reading, "not available" without one.
[[nodiscard]] std::string gpu_utilization_text(std::optional<double> percent);

}  // namespace corvalith::studio
