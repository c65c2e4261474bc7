// The show's routes on the real server at 127.0.0.1, called with curl: a
// show started, cut to live and ended, and the bodies refused before the show.
#include "server/routes/show/show_routes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/studio/studio_tools.hpp"
#include "server/routes/core/core_routes_fixture.hpp"

namespace corvalith::server {
namespace {

class ShowRoutesTest : public CoreRoutesTest {
 protected:
  void quiet_show() {
    core::ShowConfig c;
    c.alerts_on = false;
    c.discord = false;
    c.bot_on = false;
    engine_->studio().set_show(c);
  }
};

TEST_F(ShowRoutesTest, AStartAnswersTheNewShowAndTheOtherRoutesFollowIt) {
  quiet_show();
  const auto none = call("GET", "/show");
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(none.text, R"({"show":null})");

  // A member the route doesn't know is ignored.
  const auto started = call("POST", "/show/start", R"({"force":true,"colour":"red"})");
  ASSERT_EQ(started.status, 201) << started.text;
  ASSERT_EQ(started.body.size(), 1u);
  EXPECT_EQ(started.body["show"]["phase"], "starting");
  EXPECT_TRUE(started.body["show"]["steps"].is_array());
  EXPECT_EQ(call("GET", "/show").body, started.body);

  const auto again = call("POST", "/show/start", R"({"force":true})");
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(message(again), "A show is already running. End it first, or cancel the countdown.");

  // In the pre-show nothing counts down, but a cut goes live.
  for (const char* path : {"/show/countdown/skip", "/show/countdown/cancel"}) {
    const auto refused = call("POST", path);
    EXPECT_EQ(refused.status, 404) << path;
    EXPECT_EQ(code(refused), "no_countdown") << path;
  }
  const auto cut = call("POST", "/show/live-scene");
  ASSERT_EQ(cut.status, 200) << cut.text;
  EXPECT_EQ(cut.body["show"]["phase"], "live");
  EXPECT_EQ(cut.body["show"]["id"], started.body["show"]["id"]);

  const auto ended = call("POST", "/show/end", "{}");
  ASSERT_EQ(ended.status, 200) << ended.text;
  EXPECT_EQ(ended.body["show"]["phase"], "ended");
  EXPECT_EQ(ended.body["show"]["id"], started.body["show"]["id"]);
}

TEST_F(ShowRoutesTest, BodiesTheRouteRefusesNeverReachTheShow) {
  quiet_show();
  const auto typed = call("POST", "/show/start", R"({"force":"yes"})");
  EXPECT_EQ(typed.status, 400);
  EXPECT_TRUE(message(typed).starts_with("A field is missing or wrong: ")) << typed.text;
  EXPECT_EQ(call("POST", "/show/start", "{force").status, 400);
  EXPECT_EQ(call("GET", "/show").text, R"({"show":null})");

  // A null stream leaves it to the settings, as an absent one does.
  EXPECT_EQ(call("POST", "/show/start", R"({"force":true,"stream":null})").status, 201);
}

}  // namespace
}  // namespace corvalith::server
