// Monitoring through the engine's handle: speakers that aren't there yet are waited
// for, the mixer gets each new feed, and turning it off ends the speakers' thread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

int threads_named(const std::string& name) {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    n += line == name ? 1 : 0;
  }
  return n;
}

TEST(EngineMonitoring, SpeakersComeAndGoWithTheMixerTold) {
  std::mutex lock;
  std::vector<bool> feeds;  // each SetMonitoring: whether it carried a feed
  EngineServices services;
  services.start_watchdog = false;
  services.audio_commands = [&](AudioCommand c) {
    if (auto* m = std::get_if<audio_command::SetMonitoring>(&c)) {
      std::lock_guard g(lock);
      feeds.push_back(m->feed.has_value());
    }
  };
  auto started = testing::start_small_engine(std::move(services));
  ASSERT_TRUE(started);
  auto& engine = *started;
  const int before = threads_named("cv-monitor");

  ASSERT_TRUE(engine.start_monitoring(false, "")) << "off while off";
  ASSERT_TRUE(engine.start_monitoring(true, "corvalith-speakers-not-there-yet"));
  ASSERT_TRUE(engine.start_monitoring(true, "corvalith-other-speakers")) << "a switch of speakers";
  // The sound library's own threads take the monitor thread's name: at least one runs
  // (once it has named itself).
  bool running = false;
  for (int i = 0; i < 250 && !running; ++i) {
    running = threads_named("cv-monitor") > before;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(running);
  ASSERT_TRUE(engine.start_monitoring(false, ""));
  for (int i = 0; i < 250 && threads_named("cv-monitor") != before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(threads_named("cv-monitor"), before);
  std::lock_guard g(lock);
  EXPECT_EQ(feeds, (std::vector<bool>{false, true, true, false}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
