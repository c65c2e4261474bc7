/*
 * Compares the JSON of the OBS setup status and of a destination test with exact text, so key
 * order counts as well as values. In the status, an absent optional part stays in the object as
 * null. In a test result, an absent figure is left out instead.
 */
#include "golive/obs_link_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

TEST(ObsSetupStatus, WithoutOBSTheLinkIsAnObjectAndNoListsAreNull) {
  EXPECT_EQ(json::value_to_text(obs_setup_status_to_json({})),
            R"({"aitum":null,"before":null,"connected":false,"points_here":false,"streaming":false,"vertical":null})");
  // An empty list differs from no list: it must come out as [] while a missing one is null.
  ObsSetupStatus linked{.connected = true, .aitum = std::vector<AitumOutput>{}, .vertical = VerticalSetupStatus{}};
  const json::Value v = obs_setup_status_to_json(linked);
  EXPECT_EQ(v.at("aitum"), json::Value::array());
  EXPECT_EQ(json::value_to_text(v.at("vertical")), R"({"before":null,"points_here":false,"streaming":false})");
  EXPECT_TRUE(vertical_setup_status_to_json(std::nullopt).is_null());
  linked.aitum->push_back({.name = "TikTok"});
  EXPECT_EQ(json::value_to_text(obs_setup_status_to_json(linked).at("aitum")),
            R"([{"live":false,"name":"TikTok","platform":null}])");
}

TEST(ObsSetupStatus, ATestResultLeavesOutWhatWasntMeasured) {
  EXPECT_EQ(json::value_to_text(destination_test_to_json({.message = "Couldn't reach the server."})),
            R"({"message":"Couldn't reach the server.","ok":false})");
  // With both figures set, their keys appear.
  EXPECT_EQ(json::value_to_text(destination_test_to_json({.ok = true, .rtt_ms = 21, .message = "OK", .srt_latency_ms = 120})),
            R"({"message":"OK","ok":true,"rtt_ms":21,"srt_latency_ms":120})");
}

}  // namespace
}  // namespace corvalith::golive
