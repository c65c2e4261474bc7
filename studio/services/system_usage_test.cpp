#include "studio/services/system_usage.hpp"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

TEST(SystemUsage, FiguresOfThisMachine) {
  const double cpu = system_cpu_percent();
  EXPECT_GE(cpu, 0.0);
  EXPECT_LE(cpu, 100.0);
  EXPECT_EQ(system_cpu_percent(), cpu);  // within 200 ms: the same value

  const auto first = own_process_usage();
  EXPECT_GT(first.memory_mb, 0U);
  EXPECT_EQ(first.cpu_percent, 0.0);

  struct statvfs fs {};
  ASSERT_EQ(::statvfs("/", &fs), 0);
  const auto root_mb = (static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize) >> 20;
  EXPECT_NEAR(static_cast<double>(free_disk_space_mb("/")), static_cast<double>(root_mb), 64.0);
  EXPECT_NEAR(static_cast<double>(free_disk_space_mb("\\\\?\\/no/such/folder")), static_cast<double>(root_mb), 64.0);
}

TEST(SystemUsage, DriverVersions) {
  using V = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    const char* text;
    V want;
  };
  const Case cases[] = {{"NVIDIA 551.86 driver", V({551, 86})}, {"31.0.15.5186", std::nullopt},
                        {"546.33.1", V({546, 33})},            {"", std::nullopt},
                        {"no driver", std::nullopt},           {"299.10 551.86", V({551, 86})},
                        {"551.", std::nullopt},                {".86", std::nullopt},
                        {"99999999999.1 400.1000 470.5", V({470, 5})}};
  for (const auto& c : cases) EXPECT_EQ(parse_nvidia_driver_version(c.text), c.want) << c.text;
}

TEST(SystemUsage, TheGpuSamplerKeepsTheLastMeasurementReady) {
  // The first measurement is held until the test has looked before it.
  std::atomic<bool> go{false};
  auto sampler = GpuUseSampler::start([&]() -> std::optional<double> {
    while (!go) std::this_thread::sleep_for(1ms);
    return 123.4;
  });
  EXPECT_FALSE(sampler->gpu_use_percent());  // before the first measurement
  go = true;
  std::optional<double> got;
  for (int i = 0; i < 200 && !got; ++i) {
    std::this_thread::sleep_for(10ms);
    got = sampler->gpu_use_percent();
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 100.0);

  auto failing = GpuUseSampler::start([]() -> std::optional<double> { return std::nan(""); });
  for (int i = 0; i < 200 && failing->measurements() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(failing->gpu_use_percent());
}

}  // namespace
}  // namespace corvalith::studio
