#include "ziroraraz/audio/devices/sound_capture.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "ziroraraz/audio/devices/monitoring_output.hpp"
#include "ziroraraz/audio/devices/pulse_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

std::string write_raw(const std::string& dir, const std::vector<CapturedSound>& blocks) {
  const std::string path = dir + "/captured.raw";
  std::ofstream f(path, std::ios::binary);
  for (const CapturedSound& b : blocks) {
    f.write(reinterpret_cast<const char*>(b.samples.data()), static_cast<std::streamsize>(b.samples.size() * 4));
  }
  return path;
}

// sox's statistics of the sound between its leading and trailing silence.
std::string stats_of(const std::string& raw) {
  return run_and_read("sox -t f32 -r 48000 -c 2 " + raw +
                      " -n remix 1 silence 1 0.01 1% reverse silence 1 0.01 1% reverse stat");
}

// The power of the left channel at `hz` (Goertzel's filter over all the blocks).
double power_at(const std::vector<CapturedSound>& blocks, double hz) {
  const double k = 2 * std::cos(2 * 3.14159265358979 * hz / 48'000);
  double s1 = 0;
  double s2 = 0;
  for (const CapturedSound& b : blocks) {
    for (std::size_t i = 0; i < b.samples.size(); i += 2) {
      const double s0 = b.samples[i] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

TEST(SoundCapture, TheDesktopFallsBackToTheSpeakersLoopbackAndHearsWhatTheyPlay) {
  PulseServer server;
  ASSERT_TRUE(server.ready()) << "the test's sound server didn't start";
  base::testing::LogCapture log("ziroraraz::sound_in");
  auto cap = capture_sound_input(sound_target::Desktop{});
  ASSERT_TRUE(cap) << cap.error().text;
  EXPECT_EQ(cap->device_id, std::optional<std::string>(kNullSink));
  EXPECT_EQ(cap->exclusion, 0);
  EXPECT_EQ(log.count("process-excluding desktop audio unavailable; falling back to device loopback error="), 1U);

  const std::string tone = server.dir() + "/tone.wav";
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 " + tone + " synth 1.2 sine 1000 vol 0.5").c_str()), 0);
  ASSERT_EQ(std::system(("paplay --device=" + std::string(kNullSink) + " " + tone).c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<CapturedSound> blocks = drain_capture_sound(*cap->shared);
  ASSERT_GT(blocks.size(), 50U);
  EXPECT_EQ(blocks[0].rate, 48'000U);
  EXPECT_LT(blocks[0].time_ns, blocks.back().time_ns);
  const std::string stats = stats_of(write_raw(server.dir(), blocks));
  EXPECT_NEAR(sox_stat(stats, "Rough   frequency:"), 1000, 30) << stats;
  EXPECT_NEAR(sox_stat(stats, "Maximum amplitude:"), 0.5, 0.05) << stats;
}

TEST(SoundCapture, AnUnknownDeviceAndAnApplicationGiveTheirReasons) {
  PulseServer server;
  ASSERT_TRUE(server.ready());
  auto dev = capture_sound_input(sound_target::Device{"no_such_microphone"});
  ASSERT_FALSE(dev);
  EXPECT_EQ(dev.error().text, "No such entity");
  auto app = capture_sound_input(sound_target::App{1});
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().text, "the app's sound couldn't be opened (the app plays no sound)");
}

// A null sink with nothing to play renders its longest latency (2 s) of silence ahead,
// and a stream that joins waits until that time has passed. So the test records the
// sink's monitor first (asking for a short latency), suspends and resumes the sink to
// drop what it rendered ahead, and opens the speakers once the sink hands out blocks.
TEST(MonitoringOutput, TheMonitoringMixReachesTheSpeakersAndNamesThem) {
  PulseServer server;
  ASSERT_TRUE(server.ready());
  auto rec = capture_sound_input(sound_target::Device{std::string(kNullSink) + ".monitor"});
  ASSERT_TRUE(rec) << rec.error().text;
  const std::string suspend = "pactl suspend-sink " + std::string(kNullSink);
  ASSERT_EQ(std::system((suspend + " 1 && " + suspend + " 0").c_str()), 0);
  const auto settle_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (drain_capture_sound(*rec->shared).empty() && std::chrono::steady_clock::now() < settle_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto out = open_monitoring_output(kNullSink, 48'000);
  ASSERT_TRUE(out) << out.error().text;
  // Record what the speakers play while the audio thread's side feeds a 440 Hz tone.
  std::vector<float> block(2048);
  std::size_t n = 0;
  const auto began = std::chrono::steady_clock::now();
  for (int b = 0; b < 70; ++b) {
    for (std::size_t i = 0; i < 1024; ++i, ++n) {
      block[2 * i] = block[2 * i + 1] = 0.3F * std::sin(2 * 3.14159265F * 440.0F * static_cast<float>(n) / 48'000);
    }
    feed_monitor((*out)->feed, block);
    std::this_thread::sleep_until(began + std::chrono::microseconds(21'333 * (b + 1)));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<CapturedSound> heard = drain_capture_sound(*rec->shared);
  const std::string raw = write_raw(server.dir(), heard);
  EXPECT_EQ(monitor_device_name(*(*out)->feed.device), std::optional<std::string>(kNullSink));
  // The speakers took the monitoring sound from the ring, and it reached the sink.
  EXPECT_GT((*out)->feed.state->state.ring->read.load(), 0U);
  const std::string stats = stats_of(raw);
  EXPECT_GT(sox_stat(stats, "Maximum amplitude:"), 0.1) << stats;
  // The tone is what the speakers played: 440 Hz stands far above its
  // neighbours. (On a busy machine the speakers can run dry for a moment; the
  // gaps add zero crossings, so sox's rough frequency is no measure here.)
  const double tone = power_at(heard, 440);
  for (const double other : {300.0, 600.0, 1000.0}) EXPECT_GT(tone, 20 * power_at(heard, other)) << other << " Hz";
  EXPECT_EQ(open_monitoring_output("", 0).error().text, "monitoring sample rate can't be 0");
}

// With no sound server the speakers are tried again every two seconds, not in a
// loop that spins a core.
TEST(MonitoringOutput, WithoutASoundServerItWaitsBetweenTries) {
  ASSERT_EQ(::setenv("PULSE_SERVER", "unix:/nonexistent/corvalith-no-sound-server", 1), 0);
  base::testing::LogCapture log("ziroraraz::monitor");
  auto out = open_monitoring_output("", 48'000);
  ASSERT_TRUE(out) << out.error().text;
  for (int i = 0; i < 500 && !log.contains("monitoring speakers aren't connected yet"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(log.contains("monitoring speakers aren't connected yet"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1'500));
  out->reset();
  // At most one more try in that time; without the wait there were thousands.
  EXPECT_LE(log.count("monitoring speakers couldn't start yet"), 1U) << log.lines().size() << " lines";
}

}  // namespace
}  // namespace corvalith::ziroraraz
