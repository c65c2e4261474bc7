#include "studio/system/gpu_utilization.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "base/text/split.hpp"
#include "base/text/whitespace.hpp"
#include "studio/system/program_output.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::studio {

namespace {

constexpr auto kNvidiaSmiLimit = std::chrono::seconds(5);

std::optional<double> number_in(std::string_view text) {
  text = base::trim(text);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> busiest_card_percent(const std::filesystem::path& drm_folder) {
  std::optional<double> busiest;
  std::error_code ec;
  std::filesystem::directory_iterator it(drm_folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::ifstream in(it->path() / "device" / "gpu_busy_percent");
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    const auto v = number_in(text.str());
    if (!v) continue;
    busiest = std::max(busiest.value_or(0.0), std::clamp(*v, 0.0, 100.0));
  }
  return busiest;
}

std::optional<double> largest_nvidia_reading(std::string_view output) {
  std::optional<double> largest;
  for (const auto line : base::split_on(output, '\n')) {
    const auto v = number_in(line);
    if (v && *v >= 0.0 && *v <= 100.0) largest = std::max(largest.value_or(0.0), *v);
  }
  return largest;
}

std::optional<double> sample_gpu_utilization() {
  if (const auto card = busiest_card_percent("/sys/class/drm")) return card;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  const auto dir = ziroraraz::find_on_path(path, "nvidia-smi");
  if (!dir) return std::nullopt;
  const auto out = program_output(*dir / "nvidia-smi", {"--query-gpu=utilization.gpu", "--format=csv,noheader,nounits"},
                                  kNvidiaSmiLimit);
  if (!out) return std::nullopt;
  return largest_nvidia_reading(*out);
}

std::string gpu_utilization_text(std::optional<double> percent) {
  if (!percent) return "not available";
  return fmt::format("{:.0f}%", *percent);
}

}  // namespace corvalith::studio
