/*
 * Compares the written rows with exact JSON text, so a member that is added, lost or renamed fails
 * a test. One test takes a row with almost nothing set, the other fills in health, a cap, a custom
 * quality and an issue and then changes them on the same row. The expected texts list members
 * alphabetically, not in the order in which the code sets them.
 */
#include "golive/destination_view.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

TEST(DestinationView, ANeverRunRowWritesEveryAlwaysMemberAndNoFalseFlags) {
  // Only the identity is set, so whatever else shows up in the text is a member written for every
  // row.
  DestinationView row{.id = "d1", .kind = DestinationKind::Custom, .canvas = DestinationCanvas::Vertical, .name = "Mine"};
  row.resolved_quality = {.width = 1080, .height = 1920, .fps = 30, .kbps = 4000, .audio_kbps = 160, .group_id = "vertical"};
  // A span over the single row stands in for a list of one.
  const json::Value rows = destination_views_to_json(std::span<const DestinationView>(&row, 1));
  // The account, the block and the health are null here, while flags such as "light" and notes
  // such as "key_note" are missing altogether.
  EXPECT_EQ(json::value_to_text(rows),
            R"([{"account":null,"blocked":null,"canvas":"vertical","connected":false,"enabled":false,"health":null,)"
            R"("id":"d1","issues":[],"kind":"custom","name":"Mine","quality":{"mode":"same_as_main"},)"
            R"("resolved_quality":{"audio_kbps":160,"auto_fitted":false,"codec":"h264","fps":30,"group_id":"vertical",)"
            R"("height":1920,"kbps":4000,"separate_encode":false,"shared_with":[],"width":1080},"rules":[],)"
            R"("switching_quality":false}])");
  EXPECT_EQ(json::value_to_text(destination_views_to_json({})), "[]");
}

TEST(DestinationView, HealthStatesCapsAndCustomQualityWriteTheirOwnMembers) {
  DestinationView row{.id = "d2", .light = true};
  // Neither detail nor refused is set, so the expected health has neither member. The rate still
  // appears as 0 because it isn't optional.
  row.health = DestinationStatus{.state = destination_state::Failed{.reason = "refused", .attempts = 3},
                                 .dropped = 7,
                                 .since_ms = 5};
  // Without a resolution or a frame rate, the cap's text has only its four fixed members.
  row.capped = CappedQuality{.kbps = 6000, .summary = "Held", .detail = "Twitch's limit"};
  // Assigning a custom quality changes the "mode" member and brings the size, frame rate and
  // bitrate beside it.
  row.quality = CustomQuality{.width = 1280, .height = 720, .fps = 60, .kbps = 4500};
  row.issues.push_back({.code = "bitrate", .summary = "Too high", .detail = "Lower it", .fix_kbps = 6000});
  json::Value v = destination_views_to_json(std::span<const DestinationView>(&row, 1)).at(0);
  EXPECT_EQ(json::value_to_text(v.at("health")),
            R"({"attempts":3,"dropped":7,"kbps":0,"reason":"refused","since_ms":5,"state":"failed"})");
  EXPECT_EQ(json::value_to_text(v.at("capped")),
            R"({"detail":"Twitch's limit","kbps":6000,"separate_encode":false,"summary":"Held"})");
  EXPECT_EQ(json::value_to_text(v.at("quality")),
            R"({"fps":60,"height":720,"kbps":4500,"mode":"custom","width":1280})");
  EXPECT_EQ(v.at("light"), true);
  // The flag must be absent, not false; "light" just above is the one that was set.
  EXPECT_FALSE(v.contains("enhanced"));
  EXPECT_EQ(v.at("issues").at(0).at("fix_kbps"), 6000);

  // Only the state is replaced, so the 7 drops and the time stamp must carry over, while
  // "attempts" gives way to "attempt" and "retry_in_ms".
  row.health->state = destination_state::Reconnecting{.reason = "timeout", .retry_in_ms = 1500, .attempt = 2};
  // One figure that is not a number and one that is show that null replaces only the bad one. 0.5
  // is exact in a float, so its text doesn't pick up extra digits when widened.
  row.health->link = LinkStats{.rtt_ms = 40, .lost_pct = std::numeric_limits<float>::quiet_NaN(), .resent_pct = 0.5f};
  // The same cap now gets its optional members, which must appear as an array and a plain number.
  row.capped->resolution = {{1920, 1080}};
  row.capped->fps = 30;
  v = destination_views_to_json(std::span<const DestinationView>(&row, 1)).at(0);
  EXPECT_EQ(json::value_to_text(v.at("health")),
            R"({"attempt":2,"dropped":7,"kbps":0,"link":{"lost_pct":null,"resent_pct":0.5,"rtt_ms":40},)"
            R"("reason":"timeout","retry_in_ms":1500,"since_ms":5,"state":"reconnecting"})");
  EXPECT_EQ(v.at("capped").at("resolution"), json::Value::array({1920, 1080}));
  EXPECT_EQ(v.at("capped").at("fps"), 30);
}

}  // namespace
}  // namespace corvalith::golive
