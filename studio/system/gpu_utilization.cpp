/*
 * Turns the text output of nvidia-smi into one percentage, skipping lines that are not a plain
 * number from 0 to 100, and formats a reading for display.
 */
#include "studio/system/gpu_utilization.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/text/split.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::studio {

namespace {

std::optional<double> number_in(std::string_view text) {
  text = base::trim(text);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole line must be consumed, so "40 %" is refused. from_chars also accepts "inf" and
  // "nan", which isfinite turns away.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> largest_nvidia_reading(std::string_view output) {
  std::optional<double> largest;
  for (const auto line : base::split_on(output, '\n')) {
    const auto v = number_in(line);
    if (v && *v >= 0.0 && *v <= 100.0) largest = std::max(largest.value_or(0.0), *v);
  }
  return largest;
}

std::string gpu_utilization_text(std::optional<double> percent) {
  if (!percent) return "not available";
  return fmt::format("{:.0f}%", *percent);
}

}  // namespace corvalith::studio
