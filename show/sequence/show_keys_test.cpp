/*
 * Presses both keys against a stage host and checks the show's stage, the session's steps and
 * whether the host streams. The fixture stores an ingest address and a key first, and its clock
 * stands still unless a test moves it. No test here does, so delays never run out by themselves.
 */
#include "show/sequence/show_keys.hpp"

#include <gtest/gtest.h>

#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/testing/show_testing.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::show {
namespace {

using core::ShowStage;

TEST(ShowIsSetUp, OnlyWhatDoesMoreThanStartTheStreamCounts) {
  core::ShowConfig bare;
  bare.discord = false;
  bare.live_scene = "Live";  // a live scene alone is no show
  bare.start_stream = true;
  EXPECT_FALSE(show_is_set_up(bare));
  // Each of the six copies changes one field, which shows that every condition is enough alone.
  std::vector<core::ShowConfig> set_up(6, bare);
  set_up[0].discord = true;
  set_up[1].starting_scene = "Intro";
  set_up[2].ending_scene = "Bye";
  set_up[3].countdown_s = 10;
  set_up[4].preset_id = "p1";
  set_up[5].replay_buffer = true;
  for (const auto& c : set_up) EXPECT_TRUE(show_is_set_up(c));
}

class ShowKeys : public testing::ShowFixture {
 protected:
  void SetUp() override {
    // Set before the base set-up runs, so that it already finds the manual clock.
    clock_ = manual_;
    ShowFixture::SetUp();
    host_ = attach(testing::kShowCollection);
    engine_->golive().ingest_address.set(std::string("rtmp://127.0.0.1:1935/live"));
    ASSERT_TRUE(engine_->secrets().set(engine::kIngestKeyEntry, "sk_main").has_value());
  }
  static core::ShowConfig bare() {
    core::ShowConfig c;
    // Discord has to be off here: by itself it would make the config count as a show.
    c.discord = false;
    c.alerts_on = false;
    c.bot_on = false;
    return c;
  }
  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  std::shared_ptr<testing::StageHost> host_;
};

TEST_F(ShowKeys, GoLiveStartsOnlyTheStreamWithoutAShowAndTheShowWithOne) {
  configure(bare());
  ASSERT_TRUE(run(go_live_key_action(engine_)).has_value());
  EXPECT_TRUE(host_->streaming());
  // No session means the key went straight to the stream and never through start_show.
  EXPECT_EQ(state().session, std::nullopt);
  ASSERT_TRUE(run(end_key_action(engine_)).has_value());  // no show: the stream stops
  EXPECT_FALSE(host_->streaming());

  auto config = bare();
  config.countdown_s = 10;
  configure(config);
  ASSERT_TRUE(run(go_live_key_action(engine_)).has_value());
  EXPECT_EQ(state().stage, ShowStage::Countdown);
  EXPECT_TRUE(host_->streaming());  // the key starts the show with its stream
  ASSERT_TRUE(run(go_live_key_action(engine_)).has_value());
  EXPECT_EQ(state().stage, ShowStage::Live);  // the countdown skipped
}

TEST_F(ShowKeys, GoLiveCutsThePreShowAndWaitsOutAnEnding) {
  configure(bare());
  put_show(ShowStage::PreShow);
  ASSERT_TRUE(run(go_live_key_action(engine_)).has_value());
  EXPECT_EQ(state().stage, ShowStage::Live);

  // The stage stays Live, so the refusal below can only come from the flag.
  engine_->show().with([](engine::ShowState& s) { s.ending = true; });
  auto refused = run(go_live_key_action(engine_));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(engine::to_text(refused.error()), "The show is ending. Wait a moment and try again.");
  EXPECT_TRUE(run(end_key_action(engine_)).has_value());  // the end key leaves the running ending alone
}

TEST_F(ShowKeys, EndStopsAfterTheDelayAndAtOnceWhenPressedAgain) {
  auto config = bare();
  config.stop_delay_s = 30;  // stop_stream stays off: the key stops anyway
  configure(config);
  // A stop delay doesn't make a show, so this press only starts the stream; put_show then supplies
  // the Live stage.
  ASSERT_TRUE(run(go_live_key_action(engine_)).has_value());
  put_show(ShowStage::Live);
  ASSERT_TRUE(run(end_key_action(engine_)).has_value());
  EXPECT_EQ(state().session->steps.back().status, "waiting");
  EXPECT_TRUE(host_->streaming());
  // Copied now, because the test still needs the first press's task after the second press.
  const auto waiting = *state().stop_task;

  ASSERT_TRUE(run(end_key_action(engine_)).has_value());
  EXPECT_FALSE(host_->streaming());
  EXPECT_EQ(state().session->steps.back(),
            (core::ShowStep{"stop_stream", "Stop streaming", "done", "The Studio stopped streaming."}));
  EXPECT_EQ(state().stage, ShowStage::Idle);
  // The 30 seconds never pass on the still clock, so the task finishes only because the second
  // press cut its wait short.
  EXPECT_TRUE(waiting.wait_until_finished(std::chrono::seconds(10)));
}

}  // namespace
}  // namespace corvalith::show
