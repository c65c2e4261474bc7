/*
 * Works out the video bitrate one stream may use from a measured upload speed, and looks up the
 * platform cap that limits it as well. The upload is cut to its usable share, divided by a
 * weighted count of streams, stepped down and clamped. Without a usable measurement the budget
 * keeps its defaults, and without a cap the second function gives nullopt. The two share no state.
 */
#include "engine/tasks/auto_config_upload_budget.hpp"

#include <algorithm>
#include <cmath>

#include "engine/studio_host/outputs/studio_stream_cap.hpp"

namespace corvalith::engine {
namespace {

constexpr double kUsableShare = 0.75;
constexpr std::uint32_t kStepKbps = 250;
constexpr std::uint32_t kMinVideoKbps = 500;
constexpr std::uint32_t kMaxVideoKbps = 60000;

// Zeros are raised to 1 so that the canvas rate is never a zero divisor, and the product is built
// in double so that it cannot wrap at 32 bits.
double pixel_rate(std::uint32_t w, std::uint32_t h, std::uint32_t fps) {
  return static_cast<double>(std::max(w, 1U)) * std::max(h, 1U) * std::max(fps, 1U);
}

}  // namespace

studio::UploadBudget bench_upload_budget(const std::optional<studio::AutoConfigUploadCheck>& check,
                                         const std::optional<studio::StreamOutputInfo>& info,
                                         std::uint32_t canvas_width, std::uint32_t canvas_height, std::uint32_t fps) {
  studio::UploadBudget b;
  if (!check || check->verdict.upload_kbps == 0) return b;
  b.upload_kbps = check->verdict.upload_kbps;
  // A check without rows still counts as one destination, which keeps the divisor at 1 or more.
  b.platforms = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(check->rows.size()));
  // Each destination gets its own copy of the stream; a vertical stream is sent beside
  // them at a bitrate in step with its share of pixels.
  double streams = b.platforms;
  if (info && info->vertical_encodes > 0) {
    streams += info->vertical_encodes * pixel_rate(info->vertical_width, info->vertical_height, fps) /
               pixel_rate(canvas_width, canvas_height, fps);
  }
  const double each = *b.upload_kbps * kUsableShare / streams;
  const auto stepped = static_cast<std::uint32_t>(std::floor(each / kStepKbps)) * kStepKbps;
  // The least bitrate wins over the spare quarter: 600 kbps leaves 450, stepped down to 250,
  // raised to 500.
  b.stream_kbps = std::clamp(stepped, kMinVideoKbps, kMaxVideoKbps);
  return b;
}

std::optional<studio::PlatformBitrateCap> bench_platform_cap(const Engine& engine) {
  const auto cap = main_service_cap(engine);
  if (!cap) return std::nullopt;
  return studio::PlatformBitrateCap{.platform = cap->twitch ? "Twitch" : "Kick", .kbps = cap->video_kbps};
}

}  // namespace corvalith::engine
