/*
 * Feeds a synthetic stream into the main hub one second at a time and checks what the monitors
 * make of it. SetUp stores the destinations, then opens the hub with a sequence header and a small
 * keyframe at time 0. Every later second pushes a frame and runs the update, which keeps its
 * records in the engine's bitrate and keyframe watch maps. The tests read the findings back
 * through golive_status_view, and look into the two maps to see which destinations have records.
 */
#include "engine/golive_tasks/loop/platform_rule_monitors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/testing/flv_samples.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace gt = golive::testing;
using golive::DestinationConfig;
using golive::DestinationKind;

// The main hub gets one 1 MB frame a second (8 Mbps) with a keyframe every
// 3 s; Twitch takes at most 6 Mbps and a keyframe every 2 s, YouTube far more.
class PlatformRuleMonitors : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The order counts: the second test switches Twitch off and on through destinations[0]. The
    // Kick row covers a platform that is switched off, the Custom row one that is on but has no
    // platform rules to watch.
    config_.destinations = {
        {.id = "t", .kind = DestinationKind::Twitch, .enabled = true},
        {.id = "y", .kind = DestinationKind::Youtube, .enabled = true},
        {.id = "k", .kind = DestinationKind::Kick, .enabled = false},
        {.id = "c", .kind = DestinationKind::Custom, .url = "rtmp://c.example/live", .enabled = true},
    };
    set_golive_config(engine_->golive(), config_);
    hub_ = get_or_create_hub(engine_->golive(), std::string(kMainHub), false);
    golive::hub_begin_stream(*hub_);
    golive::hub_push_video_tag(*hub_, 0, golive::share_bytes(gt::avc_sequence_header({gt::sps_nal({})})));
    // This keyframe at 0 ms gives the one at second 3 a predecessor, so the first measured gap is
    // already 3 s. Its 100 bytes hardly count towards the bitrate.
    golive::hub_push_video_tag(*hub_, 0, golive::share_bytes(gt::avc_frame(true, 0, {golive::Bytes(100, 0x65)})));
  }

  // Second `s` of the stream: its frame, then the main loop's update.
  void second(int s) {
    const bool keyframe = s % 3 == 0;
    // An FLV video tag adds 5 header bytes and a 4-byte NAL length, so 999,991 + 9 = 1,000,000
    // bytes, which is 8,000 kbps at one frame a second. Keyframes fall on seconds 3, 6, 9 and 12.
    const auto frame = gt::avc_frame(keyframe, 0, {golive::Bytes(999'991, keyframe ? 0x65 : 0x41)});
    golive::hub_push_video_tag(*hub_, static_cast<std::uint32_t>(s) * 1000, golive::share_bytes(frame));
    // The stream's timestamp and the monitor's clock advance by the same second, so no test has to
    // sleep. The push comes first so that this update can see the frame.
    update_platform_rule_monitors(*engine_, t0_ + std::chrono::seconds(s));
  }

  // The id must be in the view, as the search result is dereferenced without a check. The
  // reference points into `view`, so the view has to outlive it.
  const golive::DestinationView& row(const GoLiveView& view, const std::string& id) {
    return *std::find_if(view.destinations.begin(), view.destinations.end(), [&](const auto& r) { return r.id == id; });
  }
  // Both monitors are expected to hold the same keys, so a destination recorded in one map alone
  // fails here, with its id in the message.
  bool watched(const std::string& id) {
    const FeedKey key{id, std::string(kMainHub)};
    const bool rate = engine_->golive().bitrate_watch.read([&](const auto& m) { return m.contains(key); });
    const bool keys = engine_->golive().keyframe_watch.read([&](const auto& m) { return m.contains(key); });
    EXPECT_EQ(rate, keys) << id;
    return rate && keys;
  }

  golive::GoLiveConfig config_;
  std::shared_ptr<golive::MediaHub> hub_;
  // An invented start time: the windows depend on the seconds passed in, not on when the test
  // runs.
  std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::time_point{} + 1000s;
};

TEST_F(PlatformRuleMonitors, ATwitchRowShowsTheBitrateAndKeyframesItBreaksAndYouTubeTheNone) {
  second(1);
  second(2);
  second(3);
  auto view = golive_status_view(*engine_);
  EXPECT_TRUE(row(view, "t").issues.empty()) << "one long gap isn't flagged yet";
  second(4);
  second(5);
  second(6);  // the second new keyframe 3 s after the last
  view = golive_status_view(*engine_);
  ASSERT_EQ(row(view, "t").issues.size(), 1U);
  // Six seconds of 8 Mbps have not raised the bitrate finding yet, so the keyframe finding stands
  // alone.
  EXPECT_EQ(row(view, "t").issues[0].code, "keyint");
  EXPECT_EQ(row(view, "t").issues[0].detail,
            "Twitch wants a keyframe every 2 s; this stream has one every 3 s. Set the keyframe interval to 2 s.");
  // A keyframe finding has no bitrate to offer as a remedy; the bitrate finding below carries
  // 6000.
  EXPECT_EQ(row(view, "t").issues[0].fix_kbps, std::nullopt);

  for (int s = 7; s <= 12; ++s) second(s);  // ten seconds of 8 Mbps
  view = golive_status_view(*engine_);
  // `t` refers into `view`, so `view` must not be assigned again while `t` is in use.
  const auto& t = row(view, "t");
  ASSERT_EQ(t.issues.size(), 2U);
  // The bitrate finding comes ahead of the keyframe one although it was raised later.
  EXPECT_EQ(t.issues[0].code, "bitrate");
  EXPECT_EQ(t.issues[0].summary, "Bitrate above the platform's limit");
  EXPECT_EQ(t.issues[0].detail,
            "Twitch takes at most 6 Mbps; this stream sends 8 Mbps. Lower the bitrate to 6 Mbps or less.");
  EXPECT_EQ(t.issues[0].fix_kbps, 6000U);
  EXPECT_EQ(t.rules, (std::vector<std::string>{t.issues[0].detail, t.issues[1].detail}));

  EXPECT_TRUE(row(view, "y").issues.empty()) << "YouTube takes 8 Mbps and a keyframe every 4 s";
  EXPECT_TRUE(row(view, "y").rules.empty());
  // A destination that breaks no rule still has records; having records and having findings are
  // separate things.
  EXPECT_TRUE(watched("y"));
  EXPECT_FALSE(watched("k")) << "switched off";
  EXPECT_FALSE(watched("c")) << "a server of your own isn't watched";
}

TEST_F(PlatformRuleMonitors, SwitchingADestinationOffDropsItsRecordsAndItsFindings) {
  for (int s = 1; s <= 12; ++s) second(s);
  ASSERT_EQ(row(golive_status_view(*engine_), "t").issues.size(), 2U);
  // No update runs between this change and the view below, so it is the view that has to drop the
  // records.
  config_.destinations[0].enabled = false;
  set_golive_config(engine_->golive(), config_);
  const auto view = golive_status_view(*engine_);  // the view prunes as well
  EXPECT_FALSE(watched("t"));
  EXPECT_TRUE(row(view, "t").issues.empty());
  EXPECT_TRUE(row(view, "t").rules.empty());
  EXPECT_TRUE(watched("y"));

  config_.destinations[0].enabled = true;
  set_golive_config(engine_->golive(), config_);
  // Second 13 brings no keyframe and is a single sample. Had the twelve earlier seconds been kept,
  // both findings would show again.
  second(13);
  EXPECT_TRUE(row(golive_status_view(*engine_), "t").issues.empty()) << "switched on again, it starts over";
}

}  // namespace
}  // namespace corvalith::engine
