/*
 * Checks the notice text by itself, then the relay running as a task on a test engine. The table
 * compares frames with exact texts or with no result. The task test publishes through the engine's
 * bus and collects what the callback gets under a mutex, with a condition variable to wake the
 * waiting test.
 */
#include "apps/desktop/tray/notice_relay.hpp"

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/notice.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::desktop {
namespace {

TEST(NoticeRelay, WarningsAndErrorsBecomeOneTextOfAtMost300Characters) {
  struct Case {
    std::string frame;
    std::optional<std::string> want;
  };
  // Ten characters over the limit, so the expected 300 show a cut and not a rejection.
  const std::string long_message(310, 'x');
  // Covers the joining of message and detail, the level filter, a frame of another type, data that
  // isn't an object, and text that isn't JSON.
  const Case kCases[] = {
      {R"({"type":"notice","data":{"level":"warn","message":"The chat went quiet"}})", "The chat went quiet"},
      {R"({"type":"notice","data":{"level":"error","message":"Upload failed","detail":"Try again."}})",
       "Upload failed. Try again."},
      {R"({"type":"notice","data":{"level":"error","message":"Why?","detail":"Because."}})", "Why? Because."},
      {R"({"type":"notice","data":{"level":"warn","detail":"Only a detail"}})", ". Only a detail"},
      {R"({"type":"notice","data":{"level":"error","message":"M","detail":""}})", "M"},
      {R"({"type":"notice","data":{"level":"warn","message":")" + long_message + R"("}})", std::string(300, 'x')},
      {R"({"type":"notice","data":{"level":"info","message":"Saved"}})", std::nullopt},
      {R"({"type":"status","data":{"level":"error","message":"x"}})", std::nullopt},
      {R"({"type":"notice","data":"error"})", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(notice_text(c.frame), c.want) << c.frame;
}

// The relay runs as one of the engine's tasks, ended by its shut-down as at a quit.
class NoticeRelayTask : public engine::testing::EngineTest {
 protected:
  void TearDown() override { engine::engine_shutdown(*engine_); }
};

TEST_F(NoticeRelayTask, TheRelayHandsOnTheEnginesWarningNotices) {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> shown;
  engine_->tasks().keep(async::spawn_abortable(runtime_.executor(), "notice relay", run_notice_relay(engine_, [&](std::string text) {
                 const std::lock_guard lock(m);
                 shown.push_back(std::move(text));
                 cv.notify_all();
               })));
  // The relay subscribes once it runs: publish until it has seen one.
  std::unique_lock lock(m);
  // At most 100 rounds with waits of up to 20 ms, so a relay that never delivers fails after about
  // two seconds of waiting and doesn't hang the test.
  for (int i = 0; i < 100 && shown.empty(); ++i) {
    // Released while publishing, since the callback needs the same mutex to store a text.
    lock.unlock();
    // Keeps the default level, which the relay is expected to drop. It goes out before the warning
    // in each round, so letting it through would show up in the checks below.
    engine::Notice info;
    info.message = "Saved";
    engine::publish_notice(*engine_, info);
    engine::Notice warn;
    warn.level = engine::NoticeLevel::Warn;
    warn.message = "The update wasn't installed";
    warn.detail = "Try again.";
    engine::publish_notice(*engine_, warn);
    lock.lock();
    cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return !shown.empty(); });
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "The update wasn't installed. Try again.");
  // Several rounds may have been delivered by now; the lock is still held, so the list can't grow
  // during this loop.
  for (const auto& s : shown) EXPECT_NE(s, "Saved");
}

}  // namespace
}  // namespace corvalith::desktop
