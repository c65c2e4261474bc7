// Notices and statistics through the handle: a microphone that drops out and comes
// back, a source that faults in the frame, and the polled reads answering from the
// status board while something else holds the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"
#include "ziroraraz/engine/sources/source_watchdog.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::string_view kDocument = R"({"current_program_scene":"Main","sources":[
  {"id":"wasapi_input_capture","name":"Mic","settings":{"device_id":"m1"},"mixers":1,"volume":1},
  {"id":"scene","name":"Main","settings":{"items":[{"name":"Mic","id":1}]}}]})";

// A microphone with sound but no pictures. Its progress count stays at 1, enough to count as
// having worked; the two flags make it report an unplug or throw from inside a frame.
struct FakeMic final : PictureFeed {
  std::optional<SourcePicture> take_picture(std::uint64_t) override {
    if (fault) throw std::runtime_error("boom");
    return std::nullopt;
  }
  FeedProgress progress() const override { return {1, unplugged ? std::optional<std::string>("unplugged") : std::nullopt}; }
  bool has_sound() const override { return true; }
  // Atomic because the test sets the flags while the engine's own threads may be reading them.
  std::atomic<bool> unplugged{false};
  std::atomic<bool> fault{false};
};

class StatusQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineServices services;
    // The tests run each watchdog pass by hand, so they decide exactly when a dropout is noticed.
    services.start_watchdog = false;
    services.audio_commands = [](AudioCommand) {};
    services.open_device = [this](const SourceSpec&, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
      if (refuse.load()) return std::unexpected(message_error("the microphone isn't connected"));
      // Each successful open replaces the microphone, so after a reconnect this points to the new
      // one, with both flags clear.
      mic = std::make_shared<FakeMic>();
      return mic;
    };
    engine = testing::start_small_engine(std::move(services), kDocument);
    ASSERT_TRUE(engine);
  }
  // Runs one pass on the test's thread, using the engine's clock so that times agree with its own.
  void watchdog_pass() { run_source_watchdog(engine->shared(), engine->shared()->clock->now_ns()); }
  // For results that arrive from other threads. It tries up to 2000 times with 5 ms between, so it
  // gives up after roughly ten seconds.
  template <class F>
  bool eventually(F f) {
    for (int i = 0; i < 2000; ++i) {
      if (f()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::atomic<bool> refuse{false};
  std::shared_ptr<FakeMic> mic;
  // Last member, so the engine is destroyed before the flag and the microphone that its open
  // callback uses.
  std::unique_ptr<MediaEngine> engine;
};

TEST_F(StatusQueries, AMicrophoneDropsOutAndComesBack) {
  ASSERT_TRUE(mic);
  watchdog_pass();  // the count says it has worked
  EXPECT_TRUE(engine->engine_notices().empty());

  // Set before the unplug, so that the reopen started by the next pass is certain to fail.
  refuse = true;
  mic->unplugged = true;
  watchdog_pass();
  const std::string out = "Mic disconnected: Mic. Corvalith is trying to open it again. If it stays out, check the "
                          "cable or the USB hub.";
  EXPECT_EQ(engine->engine_notices(), std::vector<std::string>{out});
  // The reopen's failure is reported some time after the pass returns, hence the polling; the
  // disconnect notice above is there at once.
  ASSERT_TRUE(eventually([&] { return !engine->recent_source_notices(60 * kNanosPerSecond).empty(); }));
  using P = std::pair<std::string, std::uint8_t>;
  EXPECT_EQ(engine->recent_source_notices(60 * kNanosPerSecond),
            (std::vector<P>{{"Mic couldn't start again (the microphone isn't connected)", 2}}));
  // The same notice still exists, but an age limit of zero leaves it out.
  EXPECT_TRUE(engine->recent_source_notices(0).empty());
  watchdog_pass();
  EXPECT_EQ(engine->engine_notices().size(), 1U) << "one disconnect notice while it stays out";

  refuse = false;
  {
    // The engine's frame thread uses this state as well, so even a test must hold the lock to edit
    // it.
    std::lock_guard g(engine->shared()->lock);
    // The document has a single device, so the first entry is the microphone.
    engine->shared()->state.sources.begin()->second.next_retry_at = 0;  // no backoff wait in the test
  }
  watchdog_pass();
  ASSERT_TRUE(eventually([&] {
    const auto n = engine->engine_notices();
    // Only the start is compared, because the rest of the text tells how long the outage lasted
    // and varies from run to run.
    return n.size() == 1 && n[0].starts_with("Mic reconnected: Mic. It was out for ");
  })) << "the reconnect replaces the disconnect";
  EXPECT_TRUE(engine->recent_source_notices(60 * kNanosPerSecond).empty()) << "a working source has no trouble";
  ASSERT_TRUE(eventually([&] { return !engine->status_name_values().empty(); }));
  EXPECT_EQ(engine->status_name_values(), (std::vector<std::pair<std::string, std::uint32_t>>{{"Mic", 1}}));
}

TEST_F(StatusQueries, TakingTheEngineNoticesHandsEachOverOnce) {
  ASSERT_TRUE(mic);
  watchdog_pass();
  // A first pass over a working microphone creates no notice, so what is taken later comes from
  // the unplug alone.
  EXPECT_TRUE(engine->take_engine_notices().empty());
  refuse = true;
  mic->unplugged = true;
  watchdog_pass();
  const auto taken = engine->take_engine_notices();
  ASSERT_EQ(taken.size(), 1U);
  EXPECT_EQ(taken[0].kind, "mic-link");
  EXPECT_EQ(taken[0].title, "Mic disconnected: Mic");
  EXPECT_TRUE(engine->take_engine_notices().empty()) << "nothing new since the first take";
  // Without the board's refresh inside the take, a busy engine could still answer with the old
  // notice.
  EXPECT_TRUE(engine->engine_notices().empty()) << "the status board follows the take";
}

TEST_F(StatusQueries, AFaultInTheFrameIsASourceNotice) {
  ASSERT_TRUE(mic);
  // The next picture the engine asks for throws. The engine must survive that and turn it into a
  // notice carrying the exception's text.
  mic->fault = true;
  ASSERT_TRUE(eventually([&] { return !engine->recent_source_notices(60 * kNanosPerSecond).empty(); }));
  EXPECT_EQ(engine->recent_source_notices(60 * kNanosPerSecond).front(),
            (std::pair<std::string, std::uint8_t>{"Mic stopped after a fault (boom)", 1}));
  // Polled separately, as statistics come only from the board, while the notice may have come from
  // the live state.
  ASSERT_TRUE(eventually([&] { return engine->engine_stats_snapshot().faults_total == 1; }));
  EXPECT_GT(engine->engine_stats_snapshot().frame_counter, 0U);
}

TEST_F(StatusQueries, PolledReadsAnswerFromTheBoardWhileTheEngineIsBusy) {
  auto no_output = engine->output_text_by_key(42);
  ASSERT_FALSE(no_output);
  EXPECT_EQ(engine_error_text(no_output.error()), "there's no output 42");
  mic->fault = true;
  // Once the board counts the fault, it has been refreshed since the throw, so the busy reads
  // below have something to find.
  ASSERT_TRUE(eventually([&] { return engine->engine_stats_snapshot().faults_total == 1; }));

  // The first promise tells the test that the lock is taken; the second tells the holder to let
  // go.
  std::promise<void> held, release;
  auto holder = std::async(std::launch::async, [&] {
    std::lock_guard g(engine->shared()->lock);
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  // All four reads are gathered before any check. An assertion that failed while the lock was held
  // would leave the test early, and the holder's future would then wait forever for a release.
  const auto busy_text = engine->output_text_by_key(42);
  const auto notices = engine->recent_source_notices(60 * kNanosPerSecond);
  const auto engine_notices = engine->engine_notices();
  const auto minute = engine->frame_stats_last_minute();
  release.set_value();
  holder.get();
  // A success here, where the idle engine gave an error for the same id: the board can't be sure
  // that the output doesn't exist.
  ASSERT_TRUE(busy_text);
  EXPECT_FALSE(*busy_text) << "the board doesn't know the output: none";
  ASSERT_EQ(notices.size(), 1U) << "the board's copy of the notices";
  EXPECT_EQ(notices[0].second, 1);
  EXPECT_TRUE(engine_notices.empty());
  EXPECT_EQ(minute.totals, (std::array<std::uint64_t, 5>{}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
