/*
 * Checks the handed-over work from the engine's side: the tests call the engine's entry points and
 * look at what reaches the marker store, the staged Studio, a fake Twitch connector and the live
 * bus. Part of that work runs in spawned tasks, so results are awaited by polling with
 * eventually() or by receiving frames. Holds sleep on a manual clock, which a test advances only
 * once the task is asleep.
 */
#include "show/tools/studio_tools_owner.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connector/testing/idle_connector.hpp"
#include "core/model/event.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/brb/ad_break_brb.hpp"
#include "show/testing/show_testing.hpp"

namespace corvalith::show {
namespace {

constexpr std::string_view kCollection = R"j({"current_program_scene":"Game","current_scene":"Game","sources":[
  {"id":"pulse_input_capture","name":"Mic","muted":false},
  {"id":"scene","name":"Game","settings":{"items":[{"id":1,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"BRB","settings":{"items":[]}}]})j";

// Twitch that only takes stream markers, and remembers them.
class MarkerTwitch final : public connector::testing::IdleConnector {
 public:
  MarkerTwitch() : IdleConnector(core::Platform::Twitch, "MarkerTwitch") {}
  connector::Op<void> add_marker(std::string description) override {
    // The connector call and the test's reads can come from different threads, so both lock;
    // markers() returns a copy for the same reason.
    std::lock_guard lock(mutex_);
    markers_.push_back(std::move(description));
    co_return connector::Result<void>{};
  }
  std::vector<std::string> markers() const {
    std::lock_guard lock(mutex_);
    return markers_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> markers_;
};

class StudioToolsOwnerTest : public testing::ShowFixture {
 protected:
  // Set in the constructor, so the manual clock is in place before any set-up runs.
  StudioToolsOwnerTest() { clock_ = manual_; }
  void SetUp() override {
    testing::ShowFixture::SetUp();
    host_ = attach(kCollection);
    offer_studio_tools(*engine_);
    engine_->connectors().install(twitch_, std::nullopt);
  }
  // Loads from time 0, so every saved marker counts. A failed load throws in value() and fails the
  // test.
  std::vector<core::Marker> markers() { return run(engine::load_markers_since(*engine_, 0)).value(); }
  // Bounded: the spawned tasks run on the runtime's workers.
  static bool eventually(const std::function<bool()>& done) {
    // Up to 4000 tries 5 ms apart, about 20 s, then one last look after the final sleep.
    for (int i = 0; i < 4000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  void moment(std::string label) {
    // Waits for the recording itself; the clip and the Twitch marker may still be on their way
    // when this returns.
    run(engine::add_moment_marker(engine_, std::move(label), core::MomentKind::Raid, core::Platform::Twitch));
  }
  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  std::shared_ptr<MarkerTwitch> twitch_ = std::make_shared<MarkerTwitch>();
  std::shared_ptr<testing::StageHost> host_;
};

TEST_F(StudioToolsOwnerTest, ABigMomentSavesItsMarkerAClipAndATwitchMarkerAsAsked) {
  // Subscribed before the moment, so that its frame can't be missed.
  auto page = engine_->bus().subscribe_live();
  core::ScenesConfig scenes;
  scenes.clip_on_big_moments = true;
  engine_->studio().set_scenes(scenes);
  core::MomentsConfig moments;
  moments.twitch_markers = true;
  engine_->studio().set_moments(moments);

  moment("Raid from Ana\n(40 viewers)");
  ASSERT_TRUE(eventually([&] { return host_->saves.load() == 1; }));
  // The size is tested first, so markers()[0] isn't read from an empty list. The clip flag is
  // polled because it may be set after the marker is saved.
  ASSERT_TRUE(eventually([&] { return markers().size() == 1 && markers()[0].clip; })) << "the marker is marked clipped";
  const auto saved = markers()[0];
  EXPECT_EQ(saved.kind, core::MomentKind::Raid);
  // The saved label has its line break turned into a space.
  EXPECT_EQ(saved.label, "Raid from Ana (40 viewers)");
  EXPECT_EQ(saved.platform, core::Platform::Twitch);
  ASSERT_TRUE(eventually([&] { return twitch_->markers().size() == 1; }));
  EXPECT_EQ(twitch_->markers()[0], "Raid from Ana\n(40 viewers)") << "Twitch gets the label as the moment gave it";
  const auto frame = run(page.recv());
  ASSERT_TRUE(frame);
  EXPECT_NE((*frame)->find(R"("type":"marker")"), std::string::npos) << **frame;
}

TEST_F(StudioToolsOwnerTest, AMomentWithClipsAndTwitchMarkersOffOrAFailedSaveStartsNothingElse) {
  core::MomentsConfig moments;
  moments.twitch_markers = false;
  engine_->studio().set_moments(moments);
  moment("Big tip");
  // Read without polling: the marker is already stored when moment() returns.
  EXPECT_EQ(markers().size(), 1U);
  EXPECT_FALSE(markers()[0].clip);

  core::ScenesConfig scenes;
  scenes.clip_on_big_moments = true;
  engine_->studio().set_scenes(scenes);
  moments.twitch_markers = true;
  engine_->studio().set_moments(moments);
  // Makes saving the marker fail. From here markers() would throw, so the checks below look only
  // at the clip count and the Twitch side.
  sql("DROP TABLE markers;");
  moment("Big tip");
  EXPECT_EQ(host_->saves.load(), 0) << "no clip without its marker";
  EXPECT_TRUE(twitch_->markers().empty());
}

TEST_F(StudioToolsOwnerTest, ALiveAdBreakHoldsTheBrbSceneForTheBreakAndNoLonger) {
  core::ScenesConfig scenes;
  scenes.brb_scene = "BRB";
  scenes.brb_on_ads = true;
  engine_->studio().set_scenes(scenes);

  core::Event replayed;
  replayed.kind = core::EventKind::AdBreak{90};
  replayed.origin = core::EventOrigin::Replay;
  // BRB on ads is already on, so only the replay origin, and below it the kind of event, can keep
  // these two from starting a break.
  engine::note_ad_break(engine_, replayed);
  core::Event other;
  other.kind = core::EventKind::Follow{};
  engine::note_ad_break(engine_, other);

  // The switches are followed on the page's frames: the test reading the stage
  // while the task changes it would make the Studio busy for one of them.
  auto page = engine_->bus().subscribe_live();
  core::Event ad;
  ad.kind = core::EventKind::AdBreak{10};  // held the shortest break, 15 s
  engine::note_ad_break(engine_, ad);
  auto on = run(page.recv());
  ASSERT_TRUE(on);
  EXPECT_NE((*on)->find(R"("data":{"on":true,"scene":"BRB"})"), std::string::npos) << **on;
  // Advancing before the task sleeps would move the start of its hold, and the 15 s would then end
  // later than the steps below expect.
  ASSERT_TRUE(manual_->wait_for_sleepers(1));
  EXPECT_EQ(manual_->sleepers(), 1U) << "one break: the replayed one and the follow started nothing";
  // 14,999 ms leaves the hold 1 ms short of 15 s. The stage can be read here because the task is
  // asleep.
  manual_->advance(14'999);
  EXPECT_EQ(program_scene(*host_), "BRB");
  manual_->advance(1);
  // Waiting for the frame is what waits for the switch back; it names Game, the scene that was on
  // before the break.
  auto off = run(page.recv());
  ASSERT_TRUE(off);
  EXPECT_NE((*off)->find(R"("data":{"on":false,"scene":"Game"})"), std::string::npos) << **off;
}

TEST_F(StudioToolsOwnerTest, AnAdBreakWithoutBrbOnAdsOrWhoseSwitchFailsPutsNothingBack) {
  core::Event ad;
  ad.kind = core::EventKind::AdBreak{30};
  engine::note_ad_break(engine_, ad);  // BRB on ads is off
  EXPECT_EQ(manual_->sleepers(), 0U);

  // The BRB scene is gone from the collection: switching on fails, and the task ends at once.
  core::ScenesConfig scenes;
  scenes.brb_scene = "Nowhere";
  scenes.brb_on_ads = true;
  engine_->studio().set_scenes(scenes);
  // Spawned directly to get a handle that can be waited on. The clock stands still, so a task that
  // had begun a hold wouldn't finish within the 20 s.
  auto task = async::spawn_abortable(runtime_.executor(), "ad", brb_for_ad(engine_, 15));
  EXPECT_TRUE(task.wait_until_finished(std::chrono::seconds(20))) << "no wait for a break that never began";
  EXPECT_EQ(program_scene(*host_), "Game");
}

}  // namespace
}  // namespace corvalith::show
