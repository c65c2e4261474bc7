// The support report's probes: the software-adapter rule and the adapter lavapipe
// gives, the rates a sound device reports, the sound devices of a sound server of the
// test's own, and log files opened only when they are plain files.
#include "ziroraraz/engine/status/support_probes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ziroraraz/audio/devices/pulse_test_support.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// The adapter half of this test needs the adapter found on the machine to be a Vulkan software
// one, so it fails where a hardware card is picked.
TEST(SupportProbes, SoftwareAdaptersAreToldByTypeOrName) {
  struct Case {
    std::string_view type, name;
    bool software;
  };
  // The rows keep the two signals apart. In the first, third and fourth the type is not Cpu, so
  // the name has to decide; in the second the name says nothing and the type decides; the last has
  // neither signal and must count as hardware.
  const Case cases[] = {
      {"DiscreteGpu", "Microsoft BASIC RENDER Driver", true},
      {"Cpu", "Some card", true},
      {"IntegratedGpu", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"Other", "SwiftShader Device", true},
      {"DiscreteGpu", "Radeon RX 7600", false},
  };
  for (const auto& c : cases) EXPECT_EQ(adapter_is_software(c.type, c.name), c.software) << c.name;

  const auto adapter = describe_gpu_adapter();
  EXPECT_EQ(adapter.backend, "Vulkan");
  EXPECT_TRUE(adapter.is_software) << adapter.name << " (lavapipe draws on the CPU here)";
  EXPECT_FALSE(adapter.name.empty());
}

TEST(SupportProbes, ReportedRatesComeFromTheDevicesRanges) {
  using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // A wide range gives just the four expected rates, not its own ends: 8,000 and 192,000 are both
  // absent from the answer.
  EXPECT_EQ(supported_sample_rates(Ranges{{8'000, 192'000}}), (std::vector<std::uint32_t>{44'100, 48'000, 88'200, 96'000}));
  EXPECT_EQ(supported_sample_rates(Ranges{{48'000, 48'000}}), std::vector<std::uint32_t>{48'000});
  // The ranges come out of order and two of them cover 44,100, yet the answer must be ascending
  // and hold each rate once.
  EXPECT_EQ(supported_sample_rates(Ranges{{96'000, 96'000}, {44'100, 44'100}, {44'100, 48'000}}),
            (std::vector<std::uint32_t>{44'100, 48'000, 96'000}));
  // The range ends at 22,050, below 44,100, the lowest rate expected above, so nothing is left to
  // report.
  EXPECT_TRUE(supported_sample_rates(Ranges{{8'000, 22'050}}).empty());
}

TEST(SupportProbes, TheSoundServersDevicesAreListedInputsFirst) {
  testing::PulseServer server;
  ASSERT_TRUE(server.ready());
  // The server takes a moment after its socket appears before it answers.
  auto devices = list_audio_devices();
  // Up to 100 tries with 20 ms between them give the server about 2 s, and the first list that
  // isn't empty ends the wait.
  for (int i = 0; i < 100 && devices.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    devices = list_audio_devices();
  }
  ASSERT_FALSE(devices.empty());
  const auto sink = std::ranges::find(devices, std::string(testing::kNullSink), &AudioDeviceInfo::name);
  // This has to be an ASSERT: the lines below read through the iterator, which must not be done at
  // the end of the list.
  ASSERT_NE(sink, devices.end());
  EXPECT_EQ(sink->kind, "output");
  EXPECT_TRUE(sink->is_default);
  EXPECT_EQ(sink->sample_rate_hz, 48'000U);
  EXPECT_EQ(sink->channels, 2);
  EXPECT_EQ(sink->supported_sample_rates_hz, std::vector<std::uint32_t>{48'000});
  // PulseAudio gives each sink a monitor source that carries what the sink plays, so the one null
  // sink shows up as an output and as an input.
  const auto monitor =
      std::ranges::find(devices, std::string(testing::kNullSink) + ".monitor", &AudioDeviceInfo::name);
  ASSERT_NE(monitor, devices.end());
  EXPECT_EQ(monitor->kind, "input");
  // Both iterators point into the same list, so comparing them compares the places of the two
  // devices.
  EXPECT_LT(monitor, sink) << "inputs come first";
}

TEST(SupportProbes, OnlyPlainFilesOpen) {
  testing::TempDir dir;
  const auto log = dir / "corvalith.log";
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before it is opened again below.
  std::ofstream(log) << "a line\n";
  // The link leads to a plain file that opens by its own name, so its refusal below must come from
  // its being a link.
  std::filesystem::create_symlink(log, dir / "linked.log");
  std::filesystem::create_directory(dir / "folder.log");
  EXPECT_TRUE(open_regular_file(log.string()));
  for (const auto* name : {"linked.log", "folder.log"}) {
    auto refused = open_regular_file((dir / name).string());
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().text, "not a regular file") << name;
    EXPECT_EQ(refused.error().code, std::errc::invalid_argument) << name;
  }
  auto missing = open_regular_file((dir / "gone.log").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace corvalith::ziroraraz
