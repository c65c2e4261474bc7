/*
 * Drives end_show through a real engine with a hand-moved clock and a fake OBS that records its
 * requests. Each test sets the show's stage and settings, ends it, then compares the returned
 * session with the stored state and the number of StopStream requests. Delayed stops run in the
 * background, so those tests move the clock and then wait, within a limit, for the state to
 * settle.
 */
#include "show/sequence/show_end.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/platform_actions.hpp"
#include "engine/studio_host/outputs/show_stream_notes.hpp"
#include "engine/testing/manual_clock.hpp"
#include "obs/testing/fake_obs.hpp"
#include "show/testing/show_testing.hpp"
#include "store/tables/events/markers.hpp"

namespace corvalith::show {
namespace {

using namespace std::chrono_literals;
using core::ShowStage;
using core::ShowStep;
using obs::testing::FakeObs;
using obs::testing::FakeReply;

const ShowStep kObsStopped{"stop_stream", "Stop streaming", "done", "OBS stopped streaming."};
// The 30 seconds in the text must match the delay set by delayed().
const ShowStep kWaiting{"stop_stream", "Stop streaming", "waiting", "Streaming stops in 30 seconds."};

class ShowEnd : public testing::ShowFixture {
 protected:
  void SetUp() override {
    // Set before the base set-up runs, so that what it builds from clock_ already uses the manual
    // clock.
    clock_ = manual_;
    ShowFixture::SetUp();
  }
  void obs_streams() { point_obs_at(obs_.port()); }
  // Counts requests rather than step rows, so a stop sent twice is noticed even when the row looks
  // right.
  std::size_t stops() const {
    const auto r = obs_.requests();
    return static_cast<std::size_t>(std::count(r.begin(), r.end(), "StopStream"));
  }
  // Runs the ending to its result; a delayed stop it arms goes on afterwards by itself.
  engine::EngineResult<core::ShowSession> end(bool now = false, std::optional<bool> stop = std::nullopt) {
    return run(end_show(engine_, now, stop));
  }
  // Stops the stream after 30 seconds. The other settings keep their defaults, which include a
  // thank-you message, so tests that want no such row must reset it.
  core::ShowConfig delayed() {
    core::ShowConfig c;
    c.stop_stream = true;
    c.stop_delay_s = 30;
    return c;
  }
  // Bounded: the delayed stop runs on the runtime.
  bool wait_for(const std::function<bool(const engine::ShowState&)>& done) {
    // Measured on the real clock, because the manual one stands still unless a test moves it and
    // would never reach the limit.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done(state())) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  FakeObs obs_{[](const std::string&, const json::Value&) { return FakeReply{}; }};
};

// A stop_stream argument of false beats the setting of true, so neither a stop row nor a waiting
// task appears and the stage goes straight to Idle.
TEST_F(ShowEnd, TheEndingSceneGoesOnAirAndTheStreamStopsAsAsked) {
  auto host = attach(testing::kShowCollection);
  auto config = delayed();
  config.ending_scene = "Live";
  configure(config);
  put_show(ShowStage::Live);
  const auto id = state().session->id;

  // The call says no stop, whatever the settings say.
  auto session = end(false, false);
  ASSERT_TRUE(session.has_value()) << engine::to_text(session.error());
  EXPECT_EQ(session->id, id);
  // The thank-you message follows the ending scene; no chat is connected here.
  ASSERT_GE(session->steps.size(), 2u);
  // Rows are counted from the back, so steps the show already had don't matter.
  EXPECT_EQ(session->steps[session->steps.size() - 2],
            (ShowStep{"ending_scene", "Ending scene", "done", "The Studio is on \"Live\"."}));
  EXPECT_EQ(session->steps.back(), (ShowStep{"recap", "Thank-you message", "skipped", "No chat is connected."}));
  EXPECT_EQ(session->phase, core::SessionPhase::Ended);
  EXPECT_EQ(session->ended_at, manual_->now_unix_ms());
  // Read from the stage itself, to show that the row's claim is true.
  EXPECT_EQ(program_scene(*host), "Live");
  EXPECT_EQ(state().stage, ShowStage::Idle);
  EXPECT_FALSE(state().ending);
  const auto markers = store::list_markers_since(engine_->store(), 0, 10);
  ASSERT_TRUE(markers && markers->size() == 1);
  EXPECT_EQ((*markers)[0].label, "Show ended");
  EXPECT_EQ((*markers)[0].kind, core::MomentKind::Manual);
}

// Two ways to an immediate stop: first stop_stream on with no delay, then "now" with a 30 second
// delay and stop_stream off. In the second round "now" has to override both settings.
TEST_F(ShowEnd, NoDelayOrNowStopsAtOnceAndNoEndingSceneMeansNoStep) {
  obs_streams();
  for (bool now : {false, true}) {
    SCOPED_TRACE(now);
    auto config = delayed();
    config.stop_delay_s = now ? 30 : 0;
    config.stop_stream = !now;     // "now" stops even when the settings don't
    config.recap_message.reset();  // turned off: no thank-you row
    configure(config);
    put_show(ShowStage::Live);
    auto session = end(now);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->steps.back(), kObsStopped);
    for (const char* id : {"ending_scene", "recap"}) {
      EXPECT_EQ(
          std::count_if(session->steps.begin(), session->steps.end(), [&](const ShowStep& s) { return s.id == id; }), 0)
          << id;
    }
    EXPECT_EQ(state().stage, ShowStage::Idle);
  }
  // One stop for each round of the loop.
  EXPECT_EQ(stops(), 2u);
}

// Takes every chat part and keeps what it was given.
struct KeptChats final : engine::PlatformActions {
  bool spawn_platform_action(engine::EngineRef, core::Platform, engine::PlatformCall, std::string) override {
    return false;
  }
  bool connected(core::Platform) const override { return true; }
  async::Task<std::optional<std::string>> send_chat_part(engine::EngineRef, core::Platform, std::string text,
                                                         std::optional<std::string>) override {
    // Sending may happen on another thread than the test's, so the list is locked here and where
    // the test reads it.
    std::lock_guard lock(mutex);
    sent.push_back(std::move(text));
    co_return std::nullopt;
  }
  std::mutex mutex;
  std::vector<std::string> sent;
};

TEST_F(ShowEnd, TheSettingsRecapMessageGoesToTheChatBeforeTheStreamStops) {
  obs_streams();
  auto chats = std::make_shared<KeptChats>();
  engine_->handoffs().put<engine::PlatformActions>(chats);
  // One connector means one target, so exactly one text is expected even though the kept chats
  // call every platform connected.
  engine_->connectors().install(std::make_shared<connector::testing::IdleConnector>(core::Platform::Twitch),
                                std::nullopt);
  auto config = delayed();
  config.stop_delay_s = 0;
  config.recap_message = "Bye {thanks}, {duration} well spent!";
  configure(config);
  put_show(ShowStage::Live);
  // With no platform live, the show's own start times the stream.
  engine_->show().with([&](engine::ShowState& s) { s.session->started_at = manual_->now_unix_ms() - 90 * 60'000; });
  auto session = end();
  ASSERT_TRUE(session.has_value());
  const std::string text = "Bye everyone who stopped by, 1 hour, 30 minutes well spent!";
  ASSERT_GE(session->steps.size(), 2u);
  EXPECT_EQ(session->steps[session->steps.size() - 2], (ShowStep{"recap", "Thank-you message", "done", text}));
  EXPECT_EQ(session->steps.back(), kObsStopped);
  std::lock_guard lock(chats->mutex);
  EXPECT_EQ(chats->sent, std::vector<std::string>{text});
}

// Follows one delayed stop from the waiting row to the recorded outcome, with no stop sent a
// second before it is due.
TEST_F(ShowEnd, ADelayedStopWaitsItsTimeThenStopsAndRecordsIt) {
  obs_streams();
  configure(delayed());
  put_show(ShowStage::Live);
  auto session = end();
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->steps.back(), kWaiting);
  EXPECT_EQ(state().stage, ShowStage::Ending);
  EXPECT_TRUE(state().stop_pending);

  // The task works out its deadline when it starts sleeping. Moving the clock before that would
  // push the deadline back, and the advances below would fall short of it.
  ASSERT_TRUE(manual_->wait_for_sleepers(1));
  // At 29 of 30 seconds nothing may have been sent; the next second completes the delay.
  manual_->advance(29'000);
  EXPECT_EQ(stops(), 0u);
  manual_->advance(1'000);
  ASSERT_TRUE(wait_for([](const engine::ShowState& s) { return s.stage == ShowStage::Idle; }));
  ASSERT_TRUE(wait_for([](const engine::ShowState& s) { return s.session->steps.back().status == "done"; }));
  EXPECT_EQ(state().session->steps.back(), kObsStopped);
  EXPECT_FALSE(state().stop_pending);
  EXPECT_EQ(stops(), 1u);
}

TEST_F(ShowEnd, AWaitingStopIsHurriedByNowAndCalledOffByANewStream) {
  obs_streams();
  configure(delayed());
  put_show(ShowStage::Live);
  ASSERT_TRUE(end().has_value());
  // A copy of the handle, because hurrying the stop clears the one in the state, and the test
  // waits on this task at the end.
  const auto first = *state().stop_task;
  auto hurried = end(true);
  ASSERT_TRUE(hurried.has_value());
  EXPECT_EQ(hurried->steps.back(), kObsStopped);  // in place of the waiting step
  EXPECT_EQ(std::count(hurried->steps.begin(), hurried->steps.end(), kWaiting), 0);
  EXPECT_EQ(state().stage, ShowStage::Idle);

  put_show(ShowStage::Live);
  ASSERT_TRUE(end().has_value());
  const auto second = *state().stop_task;
  // Stands in for a stream started during the delay; it must turn the waiting row into a skipped
  // one and keep the new stream running.
  engine::note_stream_started(*engine_);
  EXPECT_EQ(state().session->steps.back(),
            (ShowStep{"stop_stream", "Stop streaming", "skipped", "A new stream started."}));
  // Neither waiting stop ever stops: the one hurried, the one called off.
  EXPECT_TRUE(first.wait_until_finished(10s));
  EXPECT_TRUE(second.wait_until_finished(10s));
  // Well past both 30 second deadlines, so a stop that had survived would show up in the count.
  // The single request is the hurried one.
  manual_->advance(60'000);
  EXPECT_EQ(stops(), 1u);
  EXPECT_EQ(state().stage, ShowStage::Idle);
}

// Covers the edges: an end during the start, an end with no show, and an end while another is
// under way.
TEST_F(ShowEnd, AnEndDuringTheStartOrWithoutAShowStillClosesASession) {
  obs_streams();
  auto config = delayed();
  config.ending_scene = "Live";
  configure(config);
  // The settings ask for a 30 second delay and an ending scene, but a show still starting must
  // ignore both.
  put_show(ShowStage::Starting);
  auto during_start = end();
  ASSERT_TRUE(during_start.has_value());
  EXPECT_EQ(during_start->steps.back(), kObsStopped);  // at once, no ending scene, no thank-you message
  EXPECT_EQ(std::count_if(during_start->steps.begin(), during_start->steps.end(),
                          [](const ShowStep& s) { return s.id == "recap"; }),
            0);
  EXPECT_EQ(std::count(during_start->steps.begin(), during_start->steps.end(), kWaiting), 0);
  EXPECT_TRUE(store::list_markers_since(engine_->store(), 0, 10)->empty());  // no marker for a show never live

  // Clears the session and stage left by the first part, so the next end has no show to take over.
  engine_->show().with([](engine::ShowState& s) { s = engine::ShowState{}; });
  configure({});
  auto alone = end();
  ASSERT_TRUE(alone.has_value());
  // The session was made by the ending itself; 26 characters is the length of a ULID.
  EXPECT_EQ(alone->id.size(), 26u);
  EXPECT_EQ(alone->phase, core::SessionPhase::Ended);
  // The manual clock hasn't moved, so the start time equals the present.
  EXPECT_EQ(alone->started_at, manual_->now_unix_ms());

  // The flag alone is enough for a refusal, whatever the stage.
  engine_->show().with([](engine::ShowState& s) { s.ending = true; });
  auto twice = end();
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(engine::to_text(twice.error()), "The show is already ending.");
}

}  // namespace
}  // namespace corvalith::show
