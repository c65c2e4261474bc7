/*
 * Runs the replay file wait on a manual clock against a fake Studio that changes its last replay
 * path at a chosen look. Tests move the clock only once the wait is asleep, then let it finish
 * that look before going on. What the clip maker does is seen through the log: with captions on
 * and no speech model, its message shows that the file was handed over.
 */
#include "show/rig/replay_file_wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/value.hpp"
#include "base/testing/log_capture.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/manual_clock.hpp"
#include "engine/testing/test_engine.hpp"
#include "show/rig/rig.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::show {
namespace {

using namespace std::chrono_literals;

// A Studio whose last replay is `before` until the `new_at`-th look, then `after`.
class ReplayHost final : public studio::StudioHost {
 public:
  ReplayHost(std::optional<std::string> before, std::string after, int new_at)
      : before_(std::move(before)), after_(std::move(after)), new_at_(new_at) {}
  std::atomic<int> looks = 0;
  std::atomic<int> saves = 0;

  std::string debug_form() const override { return "ReplayHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<json::Value> save_replay_buffer() override {
    ++saves;
    co_return json::Value::object();
  }
  studio::HostTask<json::Value> stats() override {
    // Looks count from 1. With new_at 3, looks 1 and 2 give the old path and look 3 the new one.
    const int look = ++looks;
    const auto last = look >= new_at_ ? std::optional(after_) : before_;
    // No earlier replay is told by an empty "replay" object, without a "last" member.
    if (!last) co_return json::Value{{"replay", json::Value::object()}};
    co_return json::Value{{"replay", json::Value{{"last", *last}}}};
  }

 private:
  const std::optional<std::string> before_;
  const std::string after_;
  const int new_at_;
};

class ReplayFileWaitTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The manual clock has to be set before the base SetUp(), so that the engine made there sleeps
    // on it.
    clock_ = manual_;
    EngineTest::SetUp();
    core::ScenesConfig c = engine_->studio().scenes();
    c.clip_captions = true;  // without a speech model the job says so at once, and makes nothing
    engine_->studio().set_scenes(c);
  }
  // Moves the clock look by look until the wait has ended.
  int drive(const ReplayHost& host, std::optional<std::string> before) {
    // Shared with the task, so the flag stays valid even if drive() returns before the task has
    // ended.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Everything is passed as a parameter and nothing captured: parameters are kept in the
    // coroutine's frame, while captures would go away with the lambda object.
    auto task = [](engine::EngineRef e, std::optional<std::string> b,
                   std::shared_ptr<std::atomic<bool>> d) -> async::Task<void> {
      auto waiting = wait_for_replay_file(std::move(e), std::move(b));
      co_await std::move(waiting);
      d->store(true);
    };
    async::spawn(engine_->executor(), "wait", task(engine_, std::move(before), done));
    // The bound of 60 lies above the wait's own 40 looks, so a wait that doesn't stop in time
    // shows up as a wrong count and not as an endless loop.
    for (int look = 1; !done->load() && look <= 60; ++look) {
      // Moving the clock before the wait sleeps would waste the step, because the wait would then
      // set its deadline 500 ms after the new time.
      until([&] { return done->load() || manual_->sleepers() > 0; });
      if (done->load()) break;
      manual_->advance(kReplayFileEvery.count());
      until([&] { return done->load() || host.looks >= look; });
    }
    until([&] { return done->load(); });
    EXPECT_TRUE(done->load());
    return host.looks;
  }
  // A bounded poll.
  template <class Ok>
  static void until(Ok ok) {
    // Uses real time, not the manual clock. Running out of the 30 s isn't reported here; the
    // expectation that follows the poll has to catch it.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!ok() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  }
  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
};

TEST_F(ReplayFileWaitTest, TheNewFileGoesToTheClipMakerOnce) {
  const auto saved = dir_.path() / "Replay new.mp4";
  std::ofstream(saved) << "saved";
  struct Case {
    const char* name;
    std::optional<std::string> before;
    int new_at;
  };
  // The second case starts without any earlier replay, so the very first look must already accept
  // the file.
  for (const auto& c :
       {Case{"shows up on the third look", "/clips/old.mp4", 3}, Case{"none before", std::nullopt, 1}}) {
    SCOPED_TRACE(c.name);
    base::testing::LogCapture log;
    auto host = std::make_shared<ReplayHost>(c.before, saved.string(), c.new_at);
    engine::set_studio_host(*engine_, host);
    // drive() returns the number of looks, so this also shows that the wait took none after
    // finding the file.
    EXPECT_EQ(drive(*host, c.before), c.new_at);
    // The message may come after the wait itself has ended, so it is polled for before being
    // counted.
    until([&] { return log.contains("no speech model"); });
    EXPECT_EQ(log.count("no clip subtitles: no speech model is downloaded"), 1U);
    EXPECT_FALSE(log.contains("didn't show up"));
  }
}

TEST_F(ReplayFileWaitTest, TheStudiosReplaySaveStartsTheWaitWithThePathReadBeforeIt) {
  base::testing::LogCapture log;
  const auto saved = dir_.path() / "Replay new.mp4";
  std::ofstream(saved) << "saved";
  // The save reads the path first (look 1); the wait's second look finds the new file.
  auto host = std::make_shared<ReplayHost>("/clips/old.mp4", saved.string(), 3);
  engine::set_studio_host(*engine_, host);
  // The save returns while the wait is still asleep on the manual clock; the loop below then lets
  // it look twice.
  ASSERT_TRUE(run(rig_save_replay(*engine_, Rig{rig::Studio{}})).has_value());
  EXPECT_EQ(host->saves, 1);
  // Look 2 still gives the old path. It is passed over only because the save handed that same path
  // to the wait.
  for (int look = 2; look <= 3; ++look) {
    until([&] { return manual_->sleepers() > 0; });
    manual_->advance(kReplayFileEvery.count());
    until([&] { return host->looks >= look; });
  }
  until([&] { return log.contains("no speech model"); });
  EXPECT_EQ(log.count("no clip subtitles: no speech model is downloaded"), 1U);
  // One look by the save and two by the wait, with none after the new file was found.
  EXPECT_EQ(host->looks, 3);
}

TEST_F(ReplayFileWaitTest, GivesUpAfterFortyLooksAtTheSameFile) {
  base::testing::LogCapture log;
  // Old and new path are the same, so the host never shows a change, whatever the look number.
  auto host = std::make_shared<ReplayHost>("/clips/old.mp4", "/clips/old.mp4", 1);
  engine::set_studio_host(*engine_, host);
  EXPECT_EQ(drive(*host, "/clips/old.mp4"), 40);
  EXPECT_EQ(log.count("info [corvalith_show::rig] no vertical clip: the replay's file didn't show up"), 1U);
  // The clip maker's message must be absent, which shows that the unchanged file wasn't handed
  // over.
  EXPECT_FALSE(log.contains("speech model"));
}

}  // namespace
}  // namespace corvalith::show
