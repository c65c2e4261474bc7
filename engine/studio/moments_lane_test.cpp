/*
 * Drives the lane through a test engine and reads back what a dashboard would receive. The fixture
 * sets a known chime and subscribes before anything is pinned, so frames queue up in order and
 * each test must take them one by one to reach the one it means to check.
 */
#include "engine/studio/moments_lane.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/async/broadcast.hpp"
#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// A raid moment with no detail, its event id made from the title: "Raid of 20" gives "e-Raid of
// 20".
LaneItem moment(std::string id, std::string title) {
  // Built before the title is moved from below.
  std::string event = "e-" + title;
  return LaneItem{.id = std::move(id),
                  .kind = core::MomentKind::Raid,
                  .title = std::move(title),
                  .platform = core::Platform::Twitch,
                  .event_id = std::move(event),
                  .at = 1000};
}

class MomentsLane : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    core::MomentsConfig moments;
    moments.sound = "bell";
    moments.volume = 40;
    engine_->studio().set_moments(moments);
    live_ = engine_->bus().subscribe_live();
  }
  // The data of the next live frame, which must be a "lane" frame.
  json::Value next_lane() {
    // The time limit turns a missing frame into a test failure instead of an endless wait.
    auto got = run(async::with_timeout(live_.recv(), 5s));
    if (!got || !*got) {
      ADD_FAILURE() << "no frame";
      return {};
    }
    // Three steps in: the timeout's result, the receive's result, then the shared frame text.
    auto frame = json::parse_value(***got);
    EXPECT_TRUE(frame && (*frame)["type"] == "lane");
    return frame ? (*frame)["data"] : json::Value();
  }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& i : lane_items_snapshot(*engine_)) out.push_back(i.id);
    return out;
  }
  LiveReceiver live_;
};

TEST_F(MomentsLane, APinnedMomentIsShownWithTheWholeLaneAndTheChime) {
  pin_lane_moment(*engine_, moment("a", "Raid of 20"));
  pin_lane_moment(*engine_, moment("b", "Raid of 50"));
  (void)next_lane();
  // The second frame: the first pin's was dropped above. It lists both moments, oldest first, but
  // names only "b" as added.
  const json::Value data = next_lane();
  EXPECT_EQ(
      json::value_to_text(data),
      R"({"added":{"at":1000,"detail":null,"event_id":"e-Raid of 50","id":"b","kind":"raid","platform":"twitch",)"
      R"("title":"Raid of 50"},"items":[{"at":1000,"detail":null,"event_id":"e-Raid of 20","id":"a","kind":"raid",)"
      R"("platform":"twitch","title":"Raid of 20"},{"at":1000,"detail":null,"event_id":"e-Raid of 50","id":"b",)"
      R"("kind":"raid","platform":"twitch","title":"Raid of 50"}],"sound":"bell","volume":40})");
}

TEST_F(MomentsLane, UnpinningRemovesEveryItemOfThatIdAndThenRefuses) {
  // "a" is pinned twice on purpose, since the lane doesn't refuse a repeated id; removing it must
  // leave two of the four.
  for (const char* id : {"a", "b", "a", "c"}) pin_lane_moment(*engine_, moment(id, id));
  // Takes the four pins' frames, so the next one read is the unpin's.
  for (int i = 0; i < 4; ++i) (void)next_lane();

  auto left = unpin_lane_moment(*engine_, "a");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->size(), 2u);
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c"}));
  const json::Value data = next_lane();
  EXPECT_TRUE(data["added"].is_null());
  EXPECT_EQ(data["items"].size(), 2u);

  auto again = unpin_lane_moment(*engine_, "a");
  ASSERT_FALSE(again);
  const auto* record = again.error().as<EngineError::NotFoundRecord>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->code, "lane_item_not_found");
  EXPECT_EQ(unpin_lane_moment(*engine_, "A").has_value(), false) << "ids compare exactly";

  EXPECT_TRUE(clear_moments_lane(*engine_).empty());
  EXPECT_TRUE(ids().empty());
  const json::Value cleared = next_lane();  // the refusals published nothing
  EXPECT_EQ(json::value_to_text(cleared["items"]), "[]");
}

}  // namespace
}  // namespace corvalith::engine
