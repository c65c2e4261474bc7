// The cap on the Studio's own stream: the strictest capped platform among the
// destinations, no B-frames for a WebRTC one, a refusal told once as a notice
// and sent again, and no cap while encode groups carry their own limits.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/reach/stream_cap.hpp"
#include "engine/studio_host/outputs/studio_stream_cap.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using golive::DestinationConfig;
using golive::DestinationKind;
using Cap = std::optional<studio::StreamCap>;

// `enhanced` marks a Twitch destination that uses Enhanced Broadcasting, which the cases below
// expect to be left out of the cap.
DestinationConfig platform(std::string id, DestinationKind kind, bool enhanced = false) {
  return DestinationConfig{.id = std::move(id), .kind = kind, .enabled = true, .enhanced = enhanced};
}
DestinationConfig server(std::string id, std::string url) {
  return DestinationConfig{.id = std::move(id), .kind = DestinationKind::Custom, .url = std::move(url), .enabled = true};
}
const Cap kTwitch = studio::StreamCap{.max_kbps = 6000, .keyframe_s = 2, .h264_only = true, .no_b_frames = false};
// WebRTC alone limits neither bitrate, keyframes nor codec; it only rules out B-frames. Beside
// Twitch the two are merged, giving 6000 kbps with `no_b_frames` set.
const Cap kWebrtc = studio::StreamCap{.max_kbps = std::nullopt, .keyframe_s = 0, .h264_only = false, .no_b_frames = true};

// Both functions take the guard as proof that `golive_lock` is held. It lives in this frame, so
// the lock is kept until the awaited call has finished. `refresh` picks the call that may skip
// sending; without it the cap is applied outright.
async::Task<void> locked(EngineRef engine, bool refresh) {
  auto guard = co_await engine->golive().golive_lock.lock();
  if (refresh) {
    auto refreshing = refresh_stream_cap(engine, guard);
    co_await std::move(refreshing);
  } else {
    auto applying = apply_stream_limits(engine, guard);
    co_await std::move(applying);
  }
}

// Runs the engine against a host that records each cap it is sent and can be told to refuse one,
// with an idle connector for each of the three platforms.
class StreamCapTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    for (auto p : {core::Platform::Twitch, core::Platform::Kick, core::Platform::Youtube}) {
      engine_->connectors().install(std::make_shared<connector::testing::IdleConnector>(p), std::nullopt);
    }
  }
  // Stores a key for each destination first, so that none of them lacks one when the cap is worked
  // out.
  void configure(std::vector<DestinationConfig> destinations, bool ignore_limits = false) {
    golive::GoLiveConfig config;
    config.destinations = std::move(destinations);
    config.advanced.ignore_service_limits = ignore_limits;
    for (const auto& d : config.destinations) ASSERT_TRUE(engine_->secrets().set("golive_dest_" + d.id, "k"));
    set_golive_config(engine_->golive(), config);
  }
  // Collects notices until 100 ms pass without a frame or the receiver gives nothing more. Frames
  // of other types are read and skipped, so a "golive" frame in between doesn't end the search.
  std::vector<json::Value> notices(LiveReceiver& rx) {
    std::vector<json::Value> out;
    for (;;) {
      auto got = async::block_on(runtime_.executor(), async::with_timeout(rx.recv(), 100ms));
      if (!got || !*got || !**got) break;
      auto frame = json::parse_value(*(***got));
      if (frame && (*frame)["type"] == "notice") out.push_back((*frame)["data"]);
    }
    return out;
  }

  // Shared with the engine, so tests read the recorded caps and set `cap_error` on the same object
  // the engine calls.
  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
};

// The lowest bitrate wins: Twitch's 6000 kbps against Kick's 8000 gives 6000, whatever the order
// of the destinations. YouTube, an enhanced Twitch, a plain RTMP server and a switched-off Kick
// add no limit, even together.
TEST_F(StreamCapTest, TheStrictestCappedPlatformAndWebrtcMakeTheCap) {
  const std::string whip = "https://whip.example.com/live";
  struct Case {
    const char* name;
    std::vector<DestinationConfig> destinations;
    bool ignore_limits;
    Cap want;
  };
  auto kick_off = platform("kick", DestinationKind::Kick);
  kick_off.enabled = false;
  const Case cases[] = {
      {"Twitch and Kick: Twitch's lower limit",
       {platform("kick", DestinationKind::Kick), platform("twitch", DestinationKind::Twitch)}, false, kTwitch},
      {"Kick alone",
       {platform("kick", DestinationKind::Kick)}, false,
       studio::StreamCap{.max_kbps = 8000, .keyframe_s = 2, .h264_only = true, .no_b_frames = false}},
      {"no capped platform",
       {platform("yt", DestinationKind::Youtube), platform("eb", DestinationKind::Twitch, true),
        server("c", "rtmp://127.0.0.1:1/live"), kick_off},
       false, std::nullopt},
      {"WebRTC alone", {platform("yt", DestinationKind::Youtube), server("w", whip)}, false, kWebrtc},
      {"Twitch and WebRTC",
       {platform("twitch", DestinationKind::Twitch), server("w", whip)}, false,
       studio::StreamCap{.max_kbps = 6000, .keyframe_s = 2, .h264_only = true, .no_b_frames = true}},
      {"service limits ignored", {platform("twitch", DestinationKind::Twitch)}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.destinations, c.ignore_limits);
    const auto before = host_->caps().size();
    run(locked(engine_, false));
    // Having no cap is sent too, as an empty value, so the count grows by one in each case and an
    // earlier cap is lifted.
    ASSERT_EQ(host_->caps().size(), before + 1);
    EXPECT_EQ(host_->caps().back(), c.want);
    EXPECT_EQ(engine_->golive().stream_cap.get(), c.want) << "kept once accepted";
  }
}

// A destination counts here only if it takes the main picture as it is through the platform's
// usual ingest. With Enhanced Broadcasting on, Twitch drops out and Kick's 8000 kbps is left; a
// vertical canvas or an SRT address leaves its platform out as well.
TEST_F(StreamCapTest, TheServiceCapIsTheLowestCappedPlatformThatTakesTheFullMainStream) {
  auto srt_twitch = platform("twitch", DestinationKind::Twitch);
  srt_twitch.url = "srt://127.0.0.1:9000";
  auto tall = platform("kick", DestinationKind::Kick);
  tall.canvas = golive::DestinationCanvas::Vertical;
  struct Case {
    const char* name;
    std::vector<DestinationConfig> destinations;
    std::optional<std::uint32_t> kbps;
    bool twitch;
  };
  const Case cases[] = {
      {"Twitch and Kick",
       {platform("kick", DestinationKind::Kick), platform("twitch", DestinationKind::Twitch)}, 6000, true},
      {"Twitch with Enhanced Broadcasting and Kick",
       {platform("twitch", DestinationKind::Twitch, true), platform("kick", DestinationKind::Kick)}, 8000, false},
      {"a vertical Kick only", {tall}, std::nullopt, false},
      {"a Twitch sent over SRT", {srt_twitch}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.destinations);
    const auto cap = main_service_cap(*engine_);
    ASSERT_EQ(cap.has_value(), c.kbps.has_value());
    if (!cap) continue;
    EXPECT_EQ(cap->video_kbps, *c.kbps);
    EXPECT_EQ(cap->twitch, c.twitch);
  }
  // Goes through the apply call as well, since `stream_limit` is recorded when the host accepts
  // the cap, not when `main_service_cap` is asked.
  configure({platform("twitch", DestinationKind::Twitch)});
  run(locked(engine_, false));
  ASSERT_TRUE(engine_->golive().stream_limit.get());
  EXPECT_TRUE(engine_->golive().stream_limit.get()->twitch) << "the accepted cap keeps the limit it came from";
}

// A refusal leaves the recorded cap alone and marks it for another try, which is what lets a
// refresh send it again during a stream. The notice names the bitrate if the cap has one, else the
// B-frame rule, else just the platform.
TEST_F(StreamCapTest, ARefusedCapIsToldAndSentAgainEvenOnAir) {
  struct Case {
    std::vector<DestinationConfig> destinations;
    const char* detail;
  };
  const Case cases[] = {
      {{platform("twitch", DestinationKind::Twitch)},
       "Corvalith couldn't set 6000 kbps on the stream on air: The encoder is busy."},
      {{server("w", "https://whip.example.com/live")},
       "Corvalith couldn't set no B-frames for WebRTC on the stream on air: The encoder is busy."},
      {{platform("yt", DestinationKind::Youtube)},
       "Corvalith couldn't set the platform on the stream on air: The encoder is busy."},
  };
  GoLiveState& state = engine_->golive();
  // On air, a refresh normally holds back a cap the host has accepted, so a send seen below comes
  // from the refusal.
  golive::hub_begin_stream(*get_or_create_hub(state, "main", false));  // on air
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    // Each case starts from the same accepted cap with no retry pending, so what the case before
    // left behind can't cause the send.
    state.stream_cap.set(kTwitch);
    state.stream_cap_retry.store(false);
    configure(c.destinations);
    // Subscribed after the configuration is set and before the refused call, so the one notice
    // counted below belongs to that call.
    auto rx = engine_->bus().subscribe_live();
    base::testing::LogCapture logs;
    host_->cap_error = "The encoder is busy.";
    run(locked(engine_, false));
    EXPECT_TRUE(logs.contains("couldn't update the Studio's stream cap error=The encoder is busy."));
    EXPECT_EQ(state.stream_cap.get(), kTwitch) << "the accepted cap stays recorded";
    const auto told = notices(rx);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]["key"], "stream-cap");
    EXPECT_EQ(told[0]["level"], "warn");
    EXPECT_EQ(told[0]["message"], "This stream isn't held to its platform's limit");
    EXPECT_EQ(told[0]["detail"], c.detail);

    // The host accepts again from here: the first refresh sends the cap once, and the second finds
    // nothing left to retry.
    host_->cap_error.reset();
    const auto before = host_->caps().size();
    run(locked(engine_, true));
    EXPECT_EQ(host_->caps().size(), before + 1) << "a refusal makes the next refresh send it again";
    run(locked(engine_, true));
    EXPECT_EQ(host_->caps().size(), before + 1) << "an accepted cap isn't sent again while on air";
  }
}

// While encode groups run, each carries its own limits, so a cap on the whole stream has to go.
// Applying the limits does that; a refresh doesn't touch the host.
TEST_F(StreamCapTest, EncodeGroupsLiftTheCapAndARefreshLeavesThem) {
  GoLiveState& state = engine_->golive();
  configure({platform("twitch", DestinationKind::Twitch)});
  run(locked(engine_, true));  // nothing on air: the cap goes out
  ASSERT_EQ(host_->caps(), (std::vector<Cap>{kTwitch}));

  // One running group is enough to change both calls. The record of sent caps goes from one to
  // still one after the refresh, then to two after the apply, the second being empty.
  state.live_groups.set({{"main", golive::EncodeGroup{.name = "main"}}});
  run(locked(engine_, true));
  EXPECT_EQ(host_->caps().size(), 1u) << "while groups run a refresh only publishes";
  run(locked(engine_, false));
  EXPECT_EQ(host_->caps(), (std::vector<Cap>{kTwitch, std::nullopt})) << "the limits lifted for the groups";
  // The lifted cap was accepted, so it replaces the recorded one, and the limit it came from is
  // cleared with it.
  EXPECT_EQ(state.stream_cap.get(), std::nullopt);
  EXPECT_EQ(state.stream_limit.get(), std::nullopt);
}

}  // namespace
}  // namespace corvalith::engine
