// The moments lane, the moments settings and the live watch's standing alerts
// read over the real server at 127.0.0.1 with curl, the answers held to the
// served API document.
#include "server/routes/show/moments_lane_routes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/async/broadcast.hpp"
#include "core/show/live_watch.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/studio/moments_lane.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

// Works on the fixture's engine directly to set things up, then reads the outcome through HTTP
// calls.
class MomentsLaneRoutesTest : public CoreRoutesTest {
 protected:
  // Pins straight through the engine, since the tested routes only read and dismiss. Kind,
  // platform and time are the same for each moment, so tests tell them apart by id and title; id
  // "a" gives event id "e-a".
  void pin(std::string id, std::string title) {
    engine::pin_lane_moment(*engine_, engine::LaneItem{.id = id,
                                                       .kind = core::MomentKind::Raid,
                                                       .title = std::move(title),
                                                       .platform = core::Platform::Twitch,
                                                       .event_id = "e-" + id,
                                                       .at = 1000});
  }
  // Fetches the served document with the session's token on each call, so the answers are held to
  // what the running server publishes.
  testing::SchemaSource doc() { return testing::served_openapi(base_, server_.shared->sessions.token()); }
};

TEST_F(MomentsLaneRoutesTest, TheLaneIsReadFrontFirstAndDismissedOneByOneOrWhole) {
  EXPECT_EQ(call("GET", "/moments/lane").text, "[]");
  pin("a", "Raid of 20");
  pin("b", "Raid of 50");
  pin("c", "Raid of 90");

  // Pinned in the order a, b, c, the lane must come back in that order, with the oldest pin in
  // front.
  const auto lane = call("GET", "/moments/lane");
  ASSERT_EQ(lane.status, 200) << lane.text;
  ASSERT_EQ(lane.body.size(), 3u);
  EXPECT_EQ(lane.body[0]["id"], "a");
  EXPECT_EQ(lane.body[2]["title"], "Raid of 90");
  EXPECT_TRUE(testing::body_matches_schema(doc(), "LaneItemList", lane.text));

  // Subscribed after the three pins and before the dismissal, so the first frame received below is
  // the dismissal's own and not one from the setup.
  auto live = engine_->bus().subscribe_live();
  const auto left = call("POST", "/moments/lane/b/dismiss");
  ASSERT_EQ(left.status, 200) << left.text;
  // Taking out the middle moment shows that the others keep their order and that the id, not the
  // position, selects what goes.
  ASSERT_EQ(left.body.size(), 2u);
  EXPECT_EQ(left.body[0]["id"], "a");
  EXPECT_EQ(left.body[1]["id"], "c");
  // Every dashboard learns it from the lane frame.
  auto frame = run(live.recv());
  ASSERT_TRUE(frame && *frame);
  const auto sent = json::parse_value(**frame);
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["type"], "lane");
  EXPECT_EQ((*sent)["data"]["items"].size(), 2u);
  // Nothing was pinned by this change, so the frame carries the remaining items with a null
  // "added".
  EXPECT_TRUE((*sent)["data"]["added"].is_null());

  // Repeating the dismissal is a 404 and not a silent success, and the two remaining moments must
  // survive it.
  const auto gone = call("POST", "/moments/lane/b/dismiss");
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(code(gone), "lane_item_not_found");
  EXPECT_EQ(message(gone), "That moment isn't pinned any more.");
  EXPECT_EQ(call("GET", "/moments/lane").body.size(), 2u);

  const auto cleared = call("POST", "/moments/lane/dismiss-all");
  ASSERT_EQ(cleared.status, 200) << cleared.text;
  EXPECT_EQ(cleared.text, "[]");
  EXPECT_EQ(call("GET", "/moments/lane").text, "[]");
  // On an empty lane too.
  EXPECT_EQ(call("POST", "/moments/lane/dismiss-all").text, "[]");
}

TEST_F(MomentsLaneRoutesTest, TheSettingsAndTheStandingAlertsAreReadAsTheyAreInForce) {
  core::MomentsConfig moments;
  moments.raid_viewers = 25;
  moments.sound = "bell";
  // Set in the engine directly, so the read shows the values in force without depending on a route
  // that changes them.
  engine_->studio().set_moments(moments);
  const auto config = call("GET", "/moments/config");
  ASSERT_EQ(config.status, 200) << config.text;
  EXPECT_EQ(config.body["raid_viewers"], 25);
  EXPECT_EQ(config.body["sound"], "bell");
  EXPECT_TRUE(testing::body_matches_schema(doc(), "MomentsConfig", config.text));

  EXPECT_EQ(call("GET", "/show/alerts").text, R"({"alerts":[]})");
  // Inserted out of order on purpose: the answer lists the alerts sorted by text, camera before
  // mic and "muted" before "quiet", so clients get a stable order.
  engine_->live_watch().issues.update([](core::LiveWatchState& s) {
    s.active.insert("mic:quiet:Mic");
    s.active.insert("camera:Cam:black");
    s.active.insert("mic:muted:Desk");
  });
  const auto alerts = call("GET", "/show/alerts");
  ASSERT_EQ(alerts.status, 200) << alerts.text;
  EXPECT_EQ(alerts.text, R"({"alerts":["camera:Cam:black","mic:muted:Desk","mic:quiet:Mic"]})");
  EXPECT_TRUE(testing::body_matches_schema(doc(), "ShowAlerts", alerts.text));
}

}  // namespace
}  // namespace corvalith::server
