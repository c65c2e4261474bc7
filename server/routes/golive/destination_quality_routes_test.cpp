// A destination's own quality over the real server: the request's and the
// checks' refusals with their texts, the save and the view it answers, and the
// refusals while a stream is live.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <variant>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "golive/hub/media_hub.hpp"
#include "server/routes/golive/golive_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

using golive::DestinationKind;
using golive::GoLiveConfig;

std::string quality_path(std::string_view id) { return "/golive/destinations/" + std::string(id) + "/quality"; }
// The valid body of these tests, with the codec left out. Where it is refused, the cause is the
// destination, the API key or the live state, not its numbers.
constexpr const char* k720 = R"({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":3000})";

// Adds a starting configuration to the go-live fixture. The tests store it, send changes over HTTP
// and read the configuration back, so they see the effect as well as the answer.
class DestinationQualityRoutesTest : public GoLiveRoutesTest {
 protected:
  // The tests index these by position: 0 twitch, 1 kick, 2 c_srt, 3 youtube. The first three are
  // enabled and youtube is off, for the case of a destination that doesn't send. c_srt has a
  // direct address, whose quality is locked.
  GoLiveConfig three() {
    GoLiveConfig config;
    config.destinations = {platform("twitch", DestinationKind::Twitch, true), platform("kick", DestinationKind::Kick, true),
                           custom("c_srt", true, "srt://relay.example:9000"),
                           platform("youtube", DestinationKind::Youtube, false)};
    return config;
  }
};

// The comparison at the end covers the whole table and the two calls after it, so a single refused
// request that saved something would fail there.
TEST_F(DestinationQualityRoutesTest, RefusalsSayWhyAndSaveNothing) {
  const GoLiveConfig config = three();
  save(config);
  struct Case {
    std::string id, body;
    int status;
    std::string code, message;
  };
  // A body that is wrong in itself gets 400, such as a missing height or a picture larger than the
  // canvas. A well-formed wish that can't be met gets 422, such as 50,000 kbps for kick. The
  // codecs differ in this: VP9 is answered as invalid with 400, AV1 as golive_quality_locked with
  // 422.
  const Case cases[] = {
      {"none", k720, 404, "not_found", "That destination doesn't exist."},
      {"twitch", R"({"width":1280})", 400, "invalid", ""},
      {"twitch", R"({"mode":"fast"})", 400, "invalid", ""},
      {"twitch", R"({"mode":"custom","width":1280,"fps":30,"kbps":3000})", 400, "invalid", ""},
      {"twitch", R"({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":3000,"gop":2})", 400, "invalid", ""},
      {"twitch", R"({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":3000,"codec":"vp9"})", 400, "invalid",
       "quality: VP9 destination encoding is not supported; choose H.264 or HEVC."},
      {"twitch", R"({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":3000,"codec":"av1"})", 422,
       "golive_quality_locked", "AV1 destination encoding is not supported yet; choose H.264 or HEVC (on macOS)."},
      {"twitch", R"({"mode":"custom","width":2560,"height":1440,"fps":30,"kbps":3000})", 400, "invalid",
       "quality: Resolution 2560×1440 cannot exceed the 1920×1080 canvas."},
      {"c_srt", k720, 422, "golive_quality_locked", "SRT, RIST and WebRTC servers get the full stream from the Studio."},
      {"kick", R"({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":50000})", 422, "platform_limit_exceeded", ""},
  };
  for (const auto& c : cases) {
    const auto a = call("PUT", quality_path(c.id), c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    EXPECT_EQ(code(a), c.code) << c.body;
    // An empty message in the table means that only the status and the code are held fixed for
    // that case.
    if (!c.message.empty()) {
      EXPECT_EQ(message(a), c.message) << c.body;
    }
  }
  // The body reader names what is wrong: the first missing number, a member it doesn't know.
  const auto missing = call("PUT", quality_path("twitch"), R"({"mode":"custom","width":1280,"fps":30,"kbps":3000})");
  EXPECT_NE(message(missing).find("height"), std::string::npos) << message(missing);
  const auto unknown =
      call("PUT", quality_path("twitch"), R"({"mode":"custom","width":1280,"height":720,"fps":30,"kbps":3000,"gop":2})");
  EXPECT_NE(message(unknown).find("gop"), std::string::npos) << message(unknown);
  EXPECT_EQ(saved(), config);
}

TEST_F(DestinationQualityRoutesTest, AQualityIsSavedAndTheViewAnswered) {
  GoLiveConfig config = three();
  // Turned on beforehand so that the save has something to clear; otherwise the check of this flag
  // below would pass without proving anything.
  config.destinations[0].light = true;
  save(config);
  const auto a = call("PUT", quality_path("twitch"), k720);
  ASSERT_EQ(a.status, 200) << a.text;
  const auto after = saved();
  // The pointer is null when another kind of quality is stored, so the assert has to stop the test
  // before the value is read.
  const auto* own = std::get_if<golive::CustomQuality>(&after.destinations[0].quality);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(*own, (golive::CustomQuality{1280, 720, 30, 3000, std::nullopt}));
  EXPECT_FALSE(after.destinations[0].light) << "a quality of its own is no longer the lighter copy";
  EXPECT_EQ(after.destinations[1], config.destinations[1]) << "the others stay";
  // The body sent and the answer received are both held against the OpenAPI document this server
  // serves, so a JSON form that drifts from its schema fails here.
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()),
                                              {{"SetDestinationQualityRequest", k720}, {"GoLiveView", a.text}});
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");

  ASSERT_EQ(call("PUT", quality_path("twitch"), R"({"mode":"same_as_main"})").status, 200);
  EXPECT_TRUE(std::holds_alternative<golive::SameAsMain>(saved().destinations[0].quality));
  // A key with the Chat scope alone gets 403 for the body that was accepted above without that
  // key.
  EXPECT_EQ(call("PUT", quality_path("twitch"), k720, api_key({core::ApiKeyScope::Chat})).status, 403);
}

TEST_F(DestinationQualityRoutesTest, TheLighterCopyIsTheDestinationsQualityUntilTurnedOff) {
  GoLiveConfig config = three();
  // youtube becomes the vertical case. It is also disabled, so the 400 below shows that being off
  // doesn't exempt a destination from the canvas rule.
  config.destinations[3].canvas = golive::DestinationCanvas::Vertical;
  save(config);
  const auto light = [&](std::string_view id, bool on) {
    return call("PUT", "/golive/destinations/" + std::string(id) + "/light", on ? R"({"on":true})" : R"({"on":false})");
  };
  const auto vertical = light("youtube", true);
  EXPECT_EQ(vertical.status, 400);
  EXPECT_EQ(message(vertical), "light: the vertical stream has no lighter copy.");
  // A direct address gets the same code here as when a quality is sent to it.
  const auto direct = light("c_srt", true);
  EXPECT_EQ(direct.status, 422);
  EXPECT_EQ(code(direct), "golive_quality_locked");
  EXPECT_EQ(light("none", true).status, 404);
  EXPECT_EQ(saved(), config);

  const auto on = light("twitch", true);
  ASSERT_EQ(on.status, 200) << on.text;
  EXPECT_EQ(on.body["destinations"][0]["light"], true);
  // Kept whole, so the second "on" below is compared in each member and can't make a lighter copy
  // of the lighter copy unnoticed.
  const auto lighter = saved().destinations[0];
  // The width follows the height: 1920 × 720 / 1080 = 1280. The codec is filled in as H.264,
  // unlike a custom quality sent without one, which is stored with none.
  EXPECT_TRUE(lighter.light);
  // The Studio's default 1080p30 at 6,000 kbps, brought to 720 lines and 3,000 kbps.
  EXPECT_EQ(lighter.quality, golive::DestinationQuality(golive::CustomQuality{1280, 720, 30, 3000, golive::VideoCodec::H264}));
  EXPECT_EQ(light("twitch", true).status, 200);
  EXPECT_EQ(saved().destinations[0], lighter) << "on again changes nothing";
  // Turning it off drops the numbers along with the flag: the destination goes back to the main
  // quality and doesn't keep 720 lines as a quality of its own.
  ASSERT_EQ(light("twitch", false).status, 200);
  EXPECT_FALSE(saved().destinations[0].light);
  EXPECT_TRUE(std::holds_alternative<golive::SameAsMain>(saved().destinations[0].quality));
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()),
                                              {{"OnBody", R"({"on":true})"}, {"GoLiveConfig", on.text}});
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");
}

TEST_F(DestinationQualityRoutesTest, WhileOBSStreamsAnEnabledDestinationWaitsForTheNextStream) {
  save(three());
  // No OBS takes part. The hub named "main" comes from the engine's own go-live state, and marking
  // it as streaming is enough for the route to see a live stream.
  auto hub = engine::get_or_create_hub(engine_->golive(), "main", false);
  golive::hub_begin_stream(*hub);

  const auto from_obs = call("PUT", quality_path("twitch"), k720);
  EXPECT_EQ(from_obs.status, 422) << from_obs.text;
  EXPECT_EQ(code(from_obs), "golive_needs_new_encode");
  EXPECT_EQ(message(from_obs), "Stop and start the stream again to change a destination's quality while streaming from OBS.");
  EXPECT_EQ(call("PUT", quality_path("twitch"), R"({"mode":"same_as_main"})").status, 200)
      << "asking for the quality it has changes nothing, even while OBS streams";
  // A destination that doesn't send is only saved.
  ASSERT_EQ(call("PUT", quality_path("youtube"), k720).status, 200);
  EXPECT_TRUE(std::holds_alternative<golive::CustomQuality>(saved().destinations[3].quality));
  // twitch still has the main quality, so the refused request above left no trace although a later
  // one was saved.
  EXPECT_TRUE(std::holds_alternative<golive::SameAsMain>(saved().destinations[0].quality));
  golive::hub_end_stream(*hub);
}

// The live switch itself is the engine's (its tests stream for real); here the
// route answers its refusals while the Studio streams.
TEST_F(DestinationQualityRoutesTest, WhileTheStudioStreamsASendingDestinationSwitchesLive) {
  // One enabled RTMP destination. Its address isn't of a direct kind, so its quality isn't locked
  // and the refusals below come from the switch itself.
  GoLiveConfig config;
  config.destinations = {custom("c_relay", true, "rtmp://127.0.0.1:1935/live")};
  save(config);
  // The stream key lives in the secrets under the destination's own entry, not in the
  // configuration saved above.
  ASSERT_TRUE(engine_->secrets().set(engine::destination_key_entry("c_relay"), "key"));
  auto host = std::make_shared<engine::testing::EncodeGroupHost>();
  // The host has to be set before the planned encode groups are opened on it.
  engine::set_studio_host(*engine_, host);
  auto opened = run(engine::open_planned_encode_groups(*engine_, host));
  // Two things are asked: that the call succeeded, and that its answer was true.
  ASSERT_TRUE(opened && *opened);
  // The second case waits this limit out, so 200 ms keeps the test short.
  engine_->golive().keyframe_wait_limit = std::chrono::milliseconds(200);

  struct Case {
    studio::HostResult<json::Value> answer;
    std::string code, message;
  };
  // The host's answer picks the refusal. With false the new group isn't opened, and a new encode
  // is needed. With true it counts as opened, but no keyframe arrives within the limit, so the
  // switch times out and the old stream stays.
  const Case cases[] = {
      {json::Value(false), "golive_needs_new_encode", "This host doesn't support live multi-encode switching."},
      {json::Value(true), "golive_switch_timeout",
       "The new encode didn't emit a keyframe in time, so your existing destination stream stayed live."},
  };
  for (const auto& c : cases) {
    host->set_answer_for([&](const golive::EncodeGroup& g) -> std::optional<studio::HostResult<json::Value>> {
      // No answer is given for the main group, so the case's answer goes only to the group the new
      // quality asks for.
      if (g.name == "main") return std::nullopt;
      return c.answer;
    });
    // Both cases send the same change. The first saves nothing, so the second starts from the same
    // configuration and is again a real change.
    const auto a = call("PUT", quality_path("c_relay"), k720);
    EXPECT_EQ(a.status, 422) << a.text;
    EXPECT_EQ(code(a), c.code);
    EXPECT_EQ(message(a), c.message);
  }
  // The engine may still open groups on its own threads: none may read the cases
  // once they are gone.
  host->set_answer_for(nullptr);
  EXPECT_EQ(saved(), config) << "a refused switch saves nothing";
  engine::set_studio_host(*engine_, nullptr);
}

}  // namespace
}  // namespace corvalith::server
