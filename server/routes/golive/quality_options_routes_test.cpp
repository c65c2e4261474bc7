/*
 * Asks the running server for GET /golive/quality-options and checks which choices each saved
 * destination gets, where the picture is said to come from and which keys may ask. A test saves a
 * GoLiveConfig or points the "obs" setting at a fake OBS, makes the call, then reads the JSON
 * answer. Where the whole answer matters, its raw text also goes through the schema check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "obs/testing/fake_obs.hpp"
#include "server/routes/golive/golive_routes_fixture.hpp"
#include "store/settings_by_key.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

using golive::DestinationKind;
using golive::GoLiveConfig;

// The ids of one destination's menu.
std::vector<std::string> option_ids(const json::Value& d) {
  std::vector<std::string> out;
  for (const auto& o : d["options"]) out.push_back(o["id"].get<std::string>());
  return out;
}

// An empty config is saved explicitly, so the answer can be compared as a whole. Destinations must
// then be {}, not null or [], because the entries are keyed by destination id.
TEST_F(GoLiveRoutesTest, QualityOptionsWithNothingSaved) {
  save(GoLiveConfig{});
  const auto a = call("GET", "/golive/quality-options");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["destinations"], json::Value::object());
  EXPECT_EQ(a.body["source"], "none") << "no Studio, no OBS, nothing streams in";
  EXPECT_EQ(a.body["main"], json::Value({{"width", 1920}, {"height", 1080}, {"fps", 30}, {"kbps", 6000},
                                          {"codec", "h264"}, {"audio_kbps", 160}}));
  EXPECT_EQ(a.body["budget"]["status"], "unknown");
  EXPECT_TRUE(a.body["vertical"].is_null());
  // The raw text is checked against the OpenAPI document the server hands out, so an answer that
  // leaves the documented shape fails even when the lines above pass.
  const auto verdicts =
      testing::check_bodies(testing::served_openapi(base_, session()), {{"GoLiveQualityOptionsResponse", a.text}});
  EXPECT_EQ(verdicts[0], "ok");
}

// One config covers three platforms, a custom SRT server and a vertical canvas. The one entry
// built with false instead of true still needs its menu, hence the count of five.
TEST_F(GoLiveRoutesTest, QualityOptionsOfEachDestinationKind) {
  auto srt = custom("c_srt", true, "srt://127.0.0.1:9000");
  auto vertical = platform("youtube_v", DestinationKind::Youtube, true);
  vertical.canvas = golive::DestinationCanvas::Vertical;
  const GoLiveConfig config{{platform("twitch", DestinationKind::Twitch, true),
                             platform("kick", DestinationKind::Kick, true),
                             platform("youtube", DestinationKind::Youtube, false), srt, vertical}};
  save(config);
  const auto a = call("GET", "/golive/quality-options");
  ASSERT_EQ(a.status, 200) << a.text;
  const auto& all = a.body["destinations"];
  ASSERT_EQ(all.size(), 5U) << a.text;

  // The profile runs at 30 fps: 1080p30 by each platform's table.
  const struct {
    const char* id;
    const char* full_hd;
  } menus[] = {{"twitch", "1080p30_4500"}, {"kick", "1080p30_6000"}, {"youtube", "1080p30_6000"}};
  for (const auto& m : menus) {
    const auto& d = all[m.id];
    const auto ids = option_ids(d);
    ASSERT_FALSE(ids.empty()) << m.id;
    // Only the first place is fixed. The 1080p entry is searched for, so the rest of a menu can
    // grow or change order without breaking this test.
    EXPECT_EQ(ids.front(), "same_as_main") << m.id;
    EXPECT_NE(std::ranges::find(ids, m.full_hd), ids.end()) << m.id << " " << a.text;
    EXPECT_EQ(d["custom_limits"]["codecs"], json::Value::array({"h264"})) << "no Mac, no HEVC";
    EXPECT_EQ(d["custom_limits"]["fps_choices"], json::Value::array({30, 15}));
    EXPECT_TRUE(d["locked_reason"].is_null());
    for (const auto& o : d["options"]) EXPECT_EQ(o["allowed"], true) << m.id << " " << o["id"];
  }
  // The SRT server is tied to the main stream: a single option, a reason to show and null in place
  // of the limits object.
  const auto& s = all["c_srt"];
  EXPECT_EQ(option_ids(s), std::vector<std::string>{"same_as_main"});
  EXPECT_EQ(s["locked_reason"], "SRT, RIST and WebRTC servers get the full stream from the Studio.");
  EXPECT_TRUE(s["custom_limits"].is_null());

  const auto& v = all["youtube_v"];
  EXPECT_EQ(v["canvas"], "vertical");
  const auto vertical_ids = option_ids(v);
  // Width and height swap on a vertical canvas, so the id spells out 1080x1920 where the platform
  // menus above say 1080p.
  EXPECT_NE(std::ranges::find(vertical_ids, "1080x1920p30_6000"), vertical_ids.end()) << a.text;
  EXPECT_EQ(a.body["vertical"]["width"], 1080) << "a vertical destination makes a vertical picture";

  EXPECT_EQ(saved(), config) << "reading the menus changes nothing";
  const auto verdicts =
      testing::check_bodies(testing::served_openapi(base_, session()), {{"GoLiveQualityOptionsResponse", a.text}});
  EXPECT_EQ(verdicts[0], "ok");
}

TEST_F(GoLiveRoutesTest, QualityOptionsTellWhetherObsStreamsHere) {
  // Runs before the ingest address is asked for; golive_shutdown at the end is its counterpart.
  run(engine::golive_startup(engine_, 0));
  const std::string ingest = call("GET", "/golive/ingest").body["server"].get<std::string>();
  // Either fact is enough for "obs": an idle OBS aimed at the ingest (false, true) counts, and so
  // does an active one aimed elsewhere (true, false). Idle and aimed elsewhere gives "none".
  const struct {
    bool active;
    bool to_ingest;
    const char* source;
  } cases[] = {{false, false, "none"}, {false, true, "obs"}, {true, false, "obs"}};
  for (const auto& c : cases) {
    // Each turn makes a new fake with its own port, so the "obs" setting is written again before
    // the call. The handler captures c and ingest by reference, and both outlive the fake.
    obs::testing::FakeObs fake([&](const std::string& type, const json::Value&) -> obs::testing::FakeReply {
      if (type == "GetStreamServiceSettings") {
        // The slash added to the ingest address must not stop it from being recognized as this
        // server.
        const std::string server = c.to_ingest ? ingest + "/" : std::string("rtmp://live.example.com/app");
        return {100, json::Value{{"streamServiceType", "rtmp_custom"},
                                 {"streamServiceSettings", json::Value{{"server", server}, {"key", "k"}}}}};
      }
      if (type == "GetStreamStatus") return {100, json::Value{{"outputActive", c.active}}};
      return {100, json::Value::object()};
    });
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                      R"({"host":"127.0.0.1","port":)" + std::to_string(fake.port()) + R"(,"manual":true})"));
    const auto a = call("GET", "/golive/quality-options");
    ASSERT_EQ(a.status, 200) << a.text;
    EXPECT_EQ(a.body["source"], c.source) << c.active << c.to_ingest;
    const auto asked = fake.requests();
    // Without this check the "none" case would also pass if OBS had never been asked.
    EXPECT_NE(std::ranges::find(asked, "GetStreamServiceSettings"), asked.end()) << "asked OBS over its own link";
  }
  EXPECT_EQ(engine::golive_shutdown(*engine_, std::chrono::seconds(5)), 0u);
}

// A ReadOnly key is enough, while a Chat key gets 403: holding some valid key doesn't open the
// route.
TEST_F(GoLiveRoutesTest, QualityOptionsAreForReadingKeys) {
  EXPECT_EQ(call("GET", "/golive/quality-options", "", api_key({core::ApiKeyScope::ReadOnly})).status, 200);
  EXPECT_EQ(call("GET", "/golive/quality-options", "", api_key({core::ApiKeyScope::Chat})).status, 403);
  EXPECT_EQ(remote("GET", "/golive/quality-options").status, 200);
}

}  // namespace
}  // namespace corvalith::server
