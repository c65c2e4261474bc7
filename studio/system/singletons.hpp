// What the Studio keeps once per process, made on first use under a one-time guard
// and never torn down: the GPU use sampler, the two kinds of the Studio's own
// windows (preview surfaces and projectors), and two cells that remember a value
// found once (the background-removal model's path and the loaded NDI runtime).
//
// Here the GPU use comes from the kernel's per-card busy figure, or from nvidia-smi
// when it is installed, and a window kind is the class hint the windows of that kind
// are given.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace corvalith::studio {

struct GpuUseState {
  std::chrono::steady_clock::time_point started_at = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> reading{kNoReading};  // the bits of a double, or kNoReading
  std::mutex lock;
  std::uint64_t last_asked = 1;  // 1 + ms from started_at to the latest request
  bool sleeping = false;
  std::condition_variable wake;
  std::atomic<bool> failed{false};
  static constexpr std::uint64_t kNoReading = ~std::uint64_t{0};
};

using GpuUseMeasure = std::function<std::optional<double>()>;
// The process's state; its sampler thread "corvalith-gpu-use" starts with it.
[[nodiscard]] std::shared_ptr<GpuUseState> gpu_use_state();
// The latest reading in percent; it wakes a sleeping sampler and never waits for one.
[[nodiscard]] std::optional<double> gpu_use_percent();
// The sampler's body: every 2 s while asked within 20 s (300 s after three failures
// in a row); sleeps without a reading when nobody asks.
void run_gpu_use_sampler(const std::shared_ptr<GpuUseState>& state, const GpuUseMeasure& measure);
// The busiest graphics adapter's use in percent: the kernel's own figure where its
// driver gives one (amdgpu and others, under /sys/class/drm), else nvidia-smi's, else
// nothing.
[[nodiscard]] std::optional<double> measure_gpu_use();
// The largest "gpu_busy_percent" of the cards under the folder, capped at 100.
[[nodiscard]] std::optional<double> drm_busy_percent(const std::filesystem::path& drm);

// The window kinds: registered once each, before the first window of the kind.
struct WindowKind {
  std::string_view name;  // "CorvalithPreview", "CorvalithProjector"
  bool double_clicks = false;
  bool arrow_cursor = false;
};
const WindowKind& register_preview_class();
const WindowKind& register_projector_class();
[[nodiscard]] std::uint32_t window_kind_registrations();  // how many kinds were registered

void set_matte_model_path(std::filesystem::path path);  // the first one stays
[[nodiscard]] std::optional<std::filesystem::path> matte_model_path();
// The loaded NDI runtime: the first one stays; a later one is released at once.
void set_ndi_runtime(std::shared_ptr<void> runtime);
[[nodiscard]] std::shared_ptr<void> ndi_runtime();

}  // namespace corvalith::studio
