// Twitch's configuration service is a fake on 127.0.0.1 behind TLS of the
// test's own authority; the Studio is a host of the test's own that records
// what its stream start was given.
#include "engine/studio_host/encodes/twitch_eb_fetch.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "connector/testing/fake_platform.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

namespace eb = golive::twitch_eb;
using connector::testing::FakePlatform;
using connector::testing::FakeReply;
using connector::testing::FakeRequest;

// Written out here rather than taken from eb::kConfigurationPath, so a change to that constant
// shows up as a failing test.
constexpr std::string_view kPath = "/api/v3/GetClientConfiguration";

// Three versions: the main picture, 720p and 480p.
constexpr std::string_view kAnswer = R"({
  "meta": {"config_id": "cfg-7"},
  "status": {"result": "success"},
  "ingest_endpoints": [{"protocol": "RTMPS", "url_template": "rtmps://ingest.test/app/{stream_key}"}],
  "encoder_configurations": [
    {"type": "obs_x264", "width": 1920, "height": 1080, "framerate": {"numerator": 30, "denominator": 1},
     "settings": {"bitrate": 6000, "keyint_sec": 2}},
    {"type": "obs_x264", "width": 1280, "height": 720, "settings": {"bitrate": 3000}},
    {"type": "obs_x264", "width": 852, "height": 480, "settings": {"bitrate": 1500}}]})";

// Hands out a fixed server and key, or the refusal it was built with. The key "live_key_1" turns
// up again in the request's authentication and in the stored address.
class KeyedTwitch final : public connector::testing::IdleConnector {
 public:
  explicit KeyedTwitch(std::optional<core::ConnectorError> refusal = std::nullopt)
      : IdleConnector(core::Platform::Twitch), refusal_(std::move(refusal)) {}
  connector::Op<connector::IngestTarget> prepare_ingest() override {
    if (refusal_) co_return std::unexpected(*refusal_);
    co_return connector::IngestTarget{.server = "rtmps://ingest.test/app", .key = "live_key_1"};
  }

 private:
  std::optional<core::ConnectorError> refusal_;
};

// The Studio as the stream start sees it; the engine's tasks read it from their
// threads. It runs no encode groups, so its stream goes straight into the ingest.
class ScriptedStudio final : public studio::StudioHost {
 public:
  std::string debug_form() const override { return "scripted Studio"; }
  bool is_available() const override { return false; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }

  studio::HostTask<studio::StudioSettings> settings() override {
    // None of these bodies awaits anything, so the guard is taken and released within one run of
    // the coroutine and never held across a suspension.
    std::lock_guard g(lock);
    co_return profile;
  }
  // start_stream and stop_stream switch this answer between active and null, so a second start can
  // find the stream already running.
  studio::HostTask<json::Value> group_status() override {
    std::lock_guard g(lock);
    co_return streaming ? json::Value{{"active", true}, {"error", nullptr}} : json::Value();
  }
  studio::HostTask<std::optional<studio::StreamOutputInfo>> stream_output_info() override {
    std::lock_guard g(lock);
    co_return info;
  }
  studio::HostTask<json::Value> start_stream(std::string, std::string,
                                             std::vector<ziroraraz::ExtraQuality> qualities) override {
    std::lock_guard g(lock);
    // One entry per start, in order, so a test can check both how often the stream was started and
    // with which tracks.
    started_with.push_back(std::move(qualities));
    streaming = true;
    co_return json::Value{{"active", true}};
  }
  studio::HostTask<json::Value> stop_stream() override {
    std::lock_guard g(lock);
    streaming = false;
    co_return json::Value();
  }

  // Guards the members below it. Tests that touch them before any task runs do so without it.
  std::mutex lock;
  studio::StudioSettings profile = studio::studio_settings_default();
  // Empty unless a test sets it, so by default no budget is known and the plan isn't held back by
  // one.
  std::optional<studio::StreamOutputInfo> info;
  std::vector<std::vector<ziroraraz::ExtraQuality>> started_with;
  bool streaming = false;
};

// The destination that does ask Twitch: enabled, enhanced, and with light and canvas left at their
// defaults. Tests change one field at a time from here.
golive::DestinationConfig twitch_destination() {
  return {.id = "tw", .kind = golive::DestinationKind::Twitch, .enabled = true, .enhanced = true};
}

class TwitchEbFetchTest : public testing::EngineTest {
 protected:
  // The fake's address and authority go into env_ before the base SetUp, so that the engine is set
  // up with them. The Studio is put in afterwards, since that takes engine_.
  void SetUp() override {
    env_.twitch.ingest = fake_.base();
    env_.ca_bundle = ca_.bundle();
    EngineTest::SetUp();
    set_studio_host(*engine_, studio_);
  }

  // Replaces only the list; the rest of the saved configuration is kept.
  void destinations(std::vector<golive::DestinationConfig> list) {
    auto config = golive_config_clone(engine_->golive());
    config.destinations = std::move(list);
    set_golive_config(engine_->golive(), std::move(config));
  }
  void connect(std::optional<core::ConnectorError> refusal = std::nullopt) {
    engine_->connectors().install(std::make_shared<KeyedTwitch>(std::move(refusal)), std::nullopt);
  }
  // The status and body are captured by value, because the fake calls the lambda after this method
  // has returned.
  void answer(int status, std::string body) {
    fake_.set_answer([status, body](const FakeRequest&) { return FakeReply::json(status, body); });
  }
  // The profile is passed by reference into a coroutine. That holds because run gives back the
  // finished result while studio_ is still there.
  TwitchEbStart fetch() { return run(fetch_twitch_eb_config(*engine_, studio_->profile)); }
  std::optional<eb::Config> stored() const { return engine_->golive().twitch_eb_config.get(); }
  // Plants an answer as if from an earlier stream. Without it, an empty store after a fetch
  // wouldn't show that the fetch cleared anything.
  void store_old_answer() { engine_->golive().twitch_eb_config.set(eb::Config{.config_id = "old"}); }

  // Has to be declared before fake_, which takes its address: members are built in the order they
  // are declared.
  connector::testing::TestAuthority ca_;
  FakePlatform fake_{&ca_};
  std::shared_ptr<ScriptedStudio> studio_ = std::make_shared<ScriptedStudio>();
};

TEST_F(TwitchEbFetchTest, OnlyAnEnabledMainPictureDestinationAsksTwitch) {
  connect();
  auto vertical = twitch_destination();
  vertical.canvas = golive::DestinationCanvas::Vertical;
  auto lighter = twitch_destination();
  lighter.light = true;
  auto disabled = twitch_destination();
  disabled.enabled = false;
  auto plain = twitch_destination();
  plain.enhanced = false;
  // Each of the four differs from the working destination in a single field, so each condition of
  // the check is tested by itself.
  for (const auto& d : {vertical, lighter, disabled, plain}) {
    destinations({d});
    store_old_answer();
    const auto got = fetch();
    EXPECT_TRUE(got.tracks.empty());
    // The notice is read only when the check fails, which is when there is one.
    EXPECT_FALSE(got.notice) << *got.notice;
    EXPECT_FALSE(stored());
  }
  // Twitch is connected in this test, so the silence comes from the destinations and not from a
  // missing key.
  EXPECT_TRUE(fake_.requests().empty());
}

TEST_F(TwitchEbFetchTest, TwitchsAnswerGivesTheTracksAndIsStored) {
  connect();
  destinations({twitch_destination()});
  answer(200, std::string(kAnswer));
  // These three settings each steer a check below. The scale makes the picture 720 lines high, so
  // only the 480 version counts as lower; 0 fps must be sent as 1; any track number other than 0
  // turns vod_track_audio on.
  studio_->profile.scale = std::array<std::uint32_t, 2>{1280, 720};
  studio_->profile.fps = 0;
  studio_->profile.twitch_vod_track = 2;

  const auto got = fetch();
  // The answer's 1080 and 720 versions are gone: neither is lower than the scaled picture.
  EXPECT_EQ(got.tracks, (std::vector<ziroraraz::ExtraQuality>{{.width = 852, .height = 480, .kbps = 1500}}));
  EXPECT_FALSE(got.notice);
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->config_id, "cfg-7");
  // The key has taken the place of {stream_key} in the answer's url_template.
  EXPECT_EQ(stored()->url, "rtmps://ingest.test/app/live_key_1");

  const auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path(), kPath);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  const auto body = json::parse_value(requests[0].body).value();
  EXPECT_EQ(body["authentication"], "live_key_1");
  EXPECT_EQ(body["client"]["version"], "4.1.1");
  EXPECT_EQ(body["client"]["supported_codecs"], json::Value::array({"h264"}));
  // The count depends on the computer running the test, so it is checked to be at least 1 and then
  // compared with itself in the whole object.
  const auto cores = body["capabilities"]["cpu"]["logical_cores"];
  ASSERT_TRUE(cores.is_number_unsigned());
  EXPECT_GE(cores.get<std::uint64_t>(), 1U);
  EXPECT_EQ(body["capabilities"], (json::Value{{"cpu", {{"logical_cores", cores}, {"physical_cores", cores}}},
                                               {"system", {{"name", "windows"}, {"bits", 64}, {"arm", false}}}}));
  const auto& preferences = body["preferences"];
  // Both pairs hold the scaled size, not the profile's own width and height.
  EXPECT_EQ(preferences["canvases"][0], (json::Value{{"width", 1280}, {"height", 720}, {"canvas_width", 1280},
                                                     {"canvas_height", 720},
                                                     {"framerate", {{"numerator", 1}, {"denominator", 1}}}}));
  // A 720p picture has three lower rungs; no budget is known, so all of them are offered.
  EXPECT_EQ(preferences["maximum_video_tracks"], 4);
  EXPECT_EQ(preferences["vod_track_audio"], true);
  EXPECT_EQ(preferences["audio_samples_per_sec"], 48000);
  EXPECT_EQ(preferences["audio_channels"], 2);
  EXPECT_FALSE(preferences.contains("maximum_aggregate_bitrate"));
}

// Goes through the failures in the order the fetch can meet them: no connector, a refused key,
// then bad answers from the service. An old answer is planted before each fetch, since the one
// before has already cleared it.
TEST_F(TwitchEbFetchTest, WhatGoesWrongIsANoticeAndNothingIsStored) {
  destinations({twitch_destination()});
  store_old_answer();
  auto off = fetch();
  EXPECT_EQ(off.notice, "Enhanced Broadcasting is off: connect Twitch in Settings, Accounts.");
  EXPECT_FALSE(stored());

  connect(core::ConnectorError::SignInNeeded{});
  store_old_answer();
  off = fetch();
  EXPECT_EQ(off.notice,
            "Enhanced Broadcasting is off: Twitch's stream key couldn't be read (Twitch needs you to sign in again).");
  EXPECT_FALSE(stored());
  // Both failures so far end before the request is built, so the service has heard nothing.
  EXPECT_TRUE(fake_.requests().empty());

  connect();
  struct Case {
    int status;
    std::string body;
    std::string notice;
  };
  // The notice depends on body and status together. A page that isn't JSON gives "HTTP 503" with a
  // 503 but the reader's text with a 200. A 400 with a readable error gives Twitch's words without
  // their tags, and a success without versions is still a failure.
  const std::vector<Case> cases{
      {503, "<html><body>Service Unavailable</body></html>", "Enhanced Broadcasting is off: HTTP 503."},
      {200, "<html>maintenance</html>", "Enhanced Broadcasting is off: Twitch's answer couldn't be read."},
      {500, "", "Enhanced Broadcasting is off: HTTP 500."},
      {400, R"({"status":{"result":"error","html_en_us":"<b>Update</b> your app"}})",
       "Enhanced Broadcasting is off: Twitch said no: Update your app."},
      {200, R"({"status":{"result":"success"},"encoder_configurations":[]})",
       "Enhanced Broadcasting is off: Twitch gave no qualities or address."},
  };
  for (const auto& c : cases) {
    answer(c.status, c.body);
    store_old_answer();
    const auto got = fetch();
    EXPECT_TRUE(got.tracks.empty()) << c.body;
    EXPECT_EQ(got.notice, c.notice) << c.body;
    EXPECT_FALSE(stored()) << c.body;
  }
}

TEST_F(TwitchEbFetchTest, TwitchsWordsForTheUserAreTheNotice) {
  connect();
  destinations({twitch_destination()});
  auto warned = json::parse_value(kAnswer).value();
  // A warning still comes with usable versions. Its text holds a tag and an entity, which must
  // reach the user as plain text.
  warned["status"] = json::Value{{"result", "warning"}, {"html_en_us", "Your <i>bitrate</i> is high &amp; unstable"}};
  answer(200, json::value_to_text(warned));
  const auto got = fetch();
  EXPECT_EQ(got.notice, "Twitch says: Your bitrate is high & unstable");
  // No scale is set here, so the 720 and the 480 version both lie below the main picture.
  EXPECT_EQ(got.tracks.size(), 2U);
  EXPECT_TRUE(stored());
}

TEST_F(TwitchEbFetchTest, VersionsThisComputerCantEncodeTurnItOff) {
  connect();
  destinations({twitch_destination()});
  // The fake sends all three versions whatever limit the request names, so it is the second plan,
  // made with the answer, that has to turn them down.
  answer(200, std::string(kAnswer));
  // A software encoder on four cores runs one encode at a time.
  studio_->info = studio::StreamOutputInfo{.os = "linux", .stream_encoder = "obs_x264", .cores = 4};
  const auto got = fetch();
  EXPECT_TRUE(got.tracks.empty());
  EXPECT_EQ(got.notice, "Enhanced Broadcasting is off: this PC can't run all the versions Twitch asked for at once.");
  EXPECT_FALSE(stored());
  // The plan kept no version beside the main one, and Twitch was told so.
  const auto body = json::parse_value(fake_.requests().at(0).body).value();
  EXPECT_EQ(body["preferences"]["maximum_video_tracks"], 1);
}

// Calls the request directly with a client of its own, so the limit can be 200 ms against a reply
// held back for 1500 ms. Going through the whole fetch would mean waiting out its 5 seconds.
TEST_F(TwitchEbFetchTest, AServiceThatDoesntAnswerInTimeIsCut) {
  const connector::http::Client client({.ca_bundle = ca_.bundle()});
  fake_.set_answer([](const FakeRequest&) {
    auto slow = FakeReply::json(200, std::string(kAnswer));
    slow.delay = std::chrono::milliseconds(1500);
    return slow;
  });
  const auto slow = run(post_twitch_eb_request(client, fake_.base(), "{}", "k", std::chrono::milliseconds(200)));
  ASSERT_FALSE(slow);
  EXPECT_NE(slow.error().find("timed out"), std::string::npos) << slow.error();

  fake_.set_answer([](const FakeRequest&) {
    FakeReply gone;
    gone.hang_up = true;
    return gone;
  });
  const auto gone = run(post_twitch_eb_request(client, fake_.base(), "{}", "k", kTwitchEbRequestLimit));
  ASSERT_FALSE(gone);
  // The wording for a dropped connection is the client's own, so only its presence is checked.
  EXPECT_FALSE(gone.error().empty());
}

// Follows the versions the whole way: from the service's answer through studio_set_streaming to
// the tracks the Studio's start_stream receives.
TEST_F(TwitchEbFetchTest, TheTracksReachTheStudiosStreamStart) {
  // The Studio's stream goes into this local ingest, so its address and key are set before the
  // start.
  engine_->golive().ingest_address.set("rtmp://127.0.0.1:1935/live");
  ASSERT_TRUE(engine_->secrets().set(kIngestKeyEntry, "sk_main"));
  connect();
  destinations({twitch_destination()});
  auto warned = json::parse_value(kAnswer).value();
  warned["status"] = json::Value{{"result", "warning"}, {"html_en_us", "Mind the gap"}};
  answer(200, json::value_to_text(warned));

  const auto started = run(studio_set_streaming(*engine_, true));
  ASSERT_TRUE(started) << to_text(started.error());
  // The notice rides along in the start's own answer under "also"; the stream starts all the same.
  EXPECT_EQ((*started)["also"], "Twitch says: Mind the gap");
  {
    // The block ends before the next call to run, because the Studio's methods take this same
    // mutex and would wait for it without end.
    std::lock_guard g(studio_->lock);
    ASSERT_EQ(studio_->started_with.size(), 1U);
    // The 1080 version is missing because the stream itself is the main picture; only the lower
    // ones travel as extra tracks.
    EXPECT_EQ(studio_->started_with[0],
              (std::vector<ziroraraz::ExtraQuality>{{.width = 1280, .height = 720, .kbps = 3000},
                                                    {.width = 852, .height = 480, .kbps = 1500}}));
  }
  EXPECT_TRUE(stored());

  // A start while the stream already runs asks nothing and keeps what is stored.
  ASSERT_TRUE(run(studio_set_streaming(*engine_, true)));
  // Still the single request of the first start. A second fetch would also have cleared the stored
  // configuration before asking again.
  EXPECT_EQ(fake_.requests().size(), 1U);
  EXPECT_TRUE(stored());

  ASSERT_TRUE(run(studio_set_streaming(*engine_, false)));
  // Stopping the stream drops the configuration, so it can't pass for that of the next one.
  EXPECT_FALSE(stored());
}

// A Studio that runs encode groups: Twitch's versions ride on the group that
// feeds the Twitch destination.
TEST_F(TwitchEbFetchTest, WithEncodeGroupsTheVersionsRideOnTheTwitchGroup) {
  auto groups = std::make_shared<testing::EncodeGroupHost>();
  set_studio_host(*engine_, groups);
  connect();
  destinations({twitch_destination()});
  answer(200, std::string(kAnswer));

  const auto started = run(studio_set_streaming(*engine_, true));
  ASSERT_TRUE(started) << to_text(started.error());
  const auto opened = groups->opened();
  // There is one destination, so a single group is opened.
  ASSERT_EQ(opened.size(), 1U);
  // The same two versions as with a plain stream, each given as width, height and kbps.
  EXPECT_EQ(opened[0].renditions, (std::vector<golive::RenditionStep>{{1280, 720, 3000}, {852, 480, 1500}}));
  // No plain stream is started beside the group, so the picture isn't sent twice.
  EXPECT_TRUE(groups->streams().empty());
  ASSERT_TRUE(run(studio_set_streaming(*engine_, false)));
  EXPECT_FALSE(stored());
}

}  // namespace
}  // namespace corvalith::engine
