// How hard the computer works: the whole system's processor use, this program's
// memory and processor share, the free space of the disk under a path, and the
// graphics card's use kept ready by a sampler thread so that asking never waits.
// Here the figures come from /proc and statvfs; the GPU measurement is handed in.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace corvalith::studio {

// 0 to 100; the first call in the process waits about 200 ms.
[[nodiscard]] double system_cpu_percent();

struct ProcessUsage {
  std::uint64_t memory_mb = 0;
  double cpu_percent = 0;  // of the whole machine; 0 until the second refresh
};
[[nodiscard]] ProcessUsage own_process_usage();

// Whole MiB free on the disk mounted deepest above the path; 0 when none is.
[[nodiscard]] std::uint64_t free_disk_space_mb(std::string_view path);

// The first run like 551.86 with a major of 300 to 9999 and a minor under 1000.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_nvidia_driver_version(std::string_view text);

// The GPU's use, measured every 2 seconds while someone asked within the last 20
// (every 300 seconds after three failures in a row), asleep otherwise.
class GpuUseSampler {
 public:
  using Measure = std::function<std::optional<double>()>;
  using Clock = std::chrono::steady_clock;
  // Starts the thread "corvalith-gpu-use"; a sampler whose thread didn't start answers none.
  static std::shared_ptr<GpuUseSampler> start(Measure measure);
  ~GpuUseSampler();
  GpuUseSampler(const GpuUseSampler&) = delete;
  GpuUseSampler& operator=(const GpuUseSampler&) = delete;

  // Never waits: the last measurement, none before the first or while asleep.
  [[nodiscard]] std::optional<double> gpu_use_percent();
  // Tests: the number of measurements run so far.
  [[nodiscard]] std::uint64_t measurements() const;

 private:
  explicit GpuUseSampler(Measure measure);
  void run();
  [[nodiscard]] std::uint64_t elapsed_ms() const;

  Measure measure_;
  Clock::time_point base_ = Clock::now();
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::optional<double> value_;
  std::uint64_t last_request_ = 1;  // the first 20 seconds count as asked
  std::uint64_t measurements_ = 0;
  bool sleeping_ = false;
  bool disabled_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace corvalith::studio
