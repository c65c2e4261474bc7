/*
 * Checks the preflight rows for platforms, stream info scopes, Discord, destinations, upload,
 * replay buffer and disk. Each test sets engine state directly, builds the complete checklist
 * through the fixture and compares only the rows whose ids start with given prefixes, so unrelated
 * rows don't disturb it. Most tests attach a studio host; the replay buffer test points the engine
 * at a fake OBS instead. The Discord row is switched off where it isn't the subject.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/testing/peers.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "obs/testing/fake_obs.hpp"
#include "show/preflight/preflight_checklist.hpp"
#include "show/testing/rig_testing.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::show {
namespace {

using core::ChecklistStatus;
using core::Platform;

// A connected platform that is only asked whether it is there.
using connector::testing::IdleConnector;

// Flattens each matching check to "id status detail", with the fix's link in brackets when there
// is one, and keeps the checklist's order. One comparison thus covers wording, status, link and
// order together.
std::vector<std::string> rows_of(const core::PreflightView& v, std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> out;
  for (const auto& c : v.checks) {
    for (auto p : prefixes) {
      if (c.id.starts_with(p)) {
        out.push_back(c.id + " " + std::string(json::to_value(c.status).get<std::string>()) + " " + c.detail +
                      (c.fix ? " [" + c.fix->href + "]" : ""));
        // Stops at the first matching prefix, so a check that fits two of them is listed once.
        break;
      }
    }
  }
  return out;
}

// Lets a test set up platforms, accounts and show settings in a few words and build the checklist
// from them. State stays in the engine between builds, so a test can add one thing and build
// again.
class AccountRowsTest : public testing::RigFixture {
 protected:
  // The installed connector and the state word are set separately: the connector makes the
  // platform present, and the word, such as "sign_in_needed", is what its row reports on.
  void connect(Platform p, std::string word) {
    engine_->connectors().install(std::make_shared<IdleConnector>(p), std::nullopt);
    engine_->settings().update([&](engine::SettingsState& s) {
      s.platform_states[std::string(core::platform_name(p))].state = std::move(word);
    });
  }
  // Takes the config by value, so a test can change its own copy and pass it again.
  core::PreflightView build(core::ShowConfig config) {
    engine_->studio().set_show(std::move(config));
    return run(build_preflight_checklist(*engine_));
  }
  void save_account(std::string platform, std::vector<std::string> scopes) {
    store::ConnectedAccount a;
    a.platform = std::move(platform);
    a.user_id = "1";
    a.login = "ann";
    a.display_name = "Ann";
    a.scopes = std::move(scopes);
    // The account is copied into the job because it runs on a blocking worker, not in this
    // function.
    auto saving = engine::run_blocking(*engine_, [a](store::Database& db) { return store::upsert_account(db, a); });
    ASSERT_TRUE(run(std::move(saving)).has_value());
  }
};

// With no platforms named in the config, a connected Facebook still gives the "No platform
// connected" row. Once YouTube connects, only YouTube has a row; the missing Twitch and Kick are
// not reported.
TEST_F(AccountRowsTest, DefaultPlatformsAreTheConnectedOnesOfTwitchYoutubeAndKick) {
  attach("{}");
  core::ShowConfig config;
  config.discord = false;
  connect(Platform::Facebook, "connected");
  auto none = build(config);
  EXPECT_EQ(rows_of(none, {"platform"}),
            (std::vector<std::string>{
                "platforms warn No platform connected: chat, alerts and stream info won't work. [#/settings/accounts]"}));
  EXPECT_TRUE(none.ready);  // a warning never blocks
  connect(Platform::Youtube, "connected");
  EXPECT_EQ(rows_of(build(config), {"platform"}),
            (std::vector<std::string>{"platform:youtube ok YouTube is connected."}));
}

// Four connectors each carry a different state word, while Tips has no connector at all and must
// fail. Both "disconnected" and "reconnecting" read as reconnecting and only warn; the YouTube and
// Tips failures are what make the show not ready.
TEST_F(AccountRowsTest, NamedPlatformsReportTheirConnectorState) {
  attach("{}");
  connect(Platform::Twitch, "disconnected");
  connect(Platform::Youtube, "sign_in_needed");
  connect(Platform::Kick, "scopes_missing");
  connect(Platform::Facebook, "reconnecting");
  core::ShowConfig config;
  config.discord = false;
  config.platforms = {Platform::Twitch, Platform::Youtube, Platform::Kick, Platform::Facebook, Platform::Tips};
  auto v = build(config);
  EXPECT_EQ(rows_of(v, {"platform"}), (std::vector<std::string>{
                                          "platform:twitch warn Twitch is reconnecting. [#/settings/accounts]",
                                          "platform:youtube fail YouTube needs you to sign in again. [#/settings/accounts]",
                                          "platform:kick warn Kick is missing a permission. [#/settings/accounts]",
                                          "platform:facebook warn Facebook is reconnecting. [#/settings/accounts]",
                                          "platform:tips fail Tips isn't connected. [#/settings/accounts]",
                                      }));
  EXPECT_FALSE(v.ready);
}

// Three saved accounts, one expected row: only Twitch is connected and has a saved scope list that
// lacks the needed scope.
TEST_F(AccountRowsTest, StreamInfoNeedsTheSavedScope) {
  attach("{}");
  connect(Platform::Twitch, "connected");
  connect(Platform::Kick, "connected");
  save_account("twitch", {"chat:read"});
  save_account("kick", {});  // no list saved: not judged
  save_account("youtube", {"other"});  // not connected: its platform row says so
  core::ShowConfig config;
  config.discord = false;
  EXPECT_TRUE(rows_of(build(config), {"stream_info:"}).empty());  // no preset, no stream info
  config.preset_id = "p1";
  EXPECT_EQ(rows_of(build(config), {"stream_info:"}),
            (std::vector<std::string>{"stream_info:twitch warn Reconnect Twitch in Settings, Accounts to allow stream "
                                      "info changes (\"channel:manage:broadcast\"). [#/settings/accounts]"}));
}

TEST_F(AccountRowsTest, DiscordAndDestinationsCloseTheList) {
  attach("{}");
  connect(Platform::Twitch, "connected");
  // Nothing listens on this port yet, so the first destination check must fail.
  const auto port = golive::testing::free_port();
  const std::string server = "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
  engine_->golive().config.update([&](golive::GoLiveConfig& c) {
    golive::DestinationConfig on;
    on.id = "d1";
    on.kind = golive::DestinationKind::Custom;
    on.name = "My server";
    on.url = server;
    on.enabled = true;
    // Copies the enabled destination so that only the id and the switch differ. It comes second,
    // so a row for it would be last and break the dest:d1 expectation below.
    golive::DestinationConfig off = on;
    off.id = "d2";
    off.enabled = false;
    c.destinations = {on, off};
  });
  core::ShowConfig config;
  auto v = build(config);
  // Guards the unsigned subtraction below, which would wrap around on a list shorter than two.
  ASSERT_GE(v.checks.size(), 2U);
  const auto& discord = v.checks[v.checks.size() - 2];
  EXPECT_EQ(discord.id, "discord");
  EXPECT_EQ(discord.status, ChecklistStatus::Warn);
  const auto& dest = v.checks.back();
  EXPECT_EQ(dest.id, "dest:d1");
  EXPECT_EQ(dest.label, "My server");
  EXPECT_EQ(dest.status, ChecklistStatus::Fail) << dest.detail;
  ASSERT_TRUE(dest.fix);
  EXPECT_EQ(dest.fix->href, "#/studio/golive");
  EXPECT_FALSE(v.ready);

  // Within the minute the server isn't asked again: the row keeps its verdict.
  golive::testing::Peer ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-listen", "1", "-i", server + "/k",
                                "-f", "null", "-"});
  // The server has to be listening before the next build. Otherwise an unchanged failure could
  // just mean the port was still closed, not that the earlier verdict was reused.
  ASSERT_TRUE(golive::testing::wait_for_listen_socket(port));
  config.discord = false;
  EXPECT_EQ(rows_of(build(config), {"dest:"}), (std::vector<std::string>{"dest:d1 fail " + dest.detail + " [#/studio/golive]"}));
  // Once it is old, it is: the listening server answers.
  engine_->golive().destination_checks.update([](auto& checks) { checks["d1"].at -= std::chrono::seconds(60); });
  v = build(config);
  EXPECT_EQ(v.checks.back().status, ChecklistStatus::Ok) << v.checks.back().detail;
  EXPECT_TRUE(rows_of(v, {"discord"}).empty());

  // An upload found too small closes the list.
  engine_->golive().upload_measurement.set(
      golive::UploadMeasurement{.at = 1, .verdict = {.fits = false, .message = "Your upload carries 1 of 2."}});
  EXPECT_EQ(rows_of(build(config), {"upload"}),
            (std::vector<std::string>{"upload warn Your upload carries 1 of 2. [#/studio/golive]"}));
}

// The fake reports an inactive replay buffer, which is still fine because the show starts it. Its
// 5120 MB free divided by 1024 gives the 5 GB in the disk row, below the 10 GB minimum that the
// config has by default.
TEST_F(AccountRowsTest, ObsReplayBufferAndDisk) {
  obs::testing::FakeObs obs([](const std::string& type, const json::Value&) -> obs::testing::FakeReply {
    if (type == "GetSceneList") return {100, json::parse_value(R"({"currentProgramSceneName":"","scenes":[]})").value()};
    if (type == "GetReplayBufferStatus") return {100, json::parse_value(R"({"outputActive":false})").value()};
    if (type == "GetStats") {
      return {100, json::parse_value(R"({"cpuUsage":1.5,"memoryUsage":200,"availableDiskSpace":5120.0,"activeFps":60,
        "averageFrameRenderTime":2.5,"renderSkippedFrames":0,"renderTotalFrames":10,"outputSkippedFrames":0,
        "outputTotalFrames":10,"webSocketSessionIncomingMessages":3,"webSocketSessionOutgoingMessages":3})")
                       .value()};
    }
    // Requests the test doesn't care about get an empty object as a successful answer.
    return {100, json::Value::object()};
  });
  point_obs_at(obs.port());
  core::ShowConfig config;
  config.replay_buffer = true;
  config.discord = false;
  EXPECT_EQ(rows_of(build(config), {"replay", "disk"}),
            (std::vector<std::string>{"replay ok Starts with the show.",
                                      "disk warn 5 GB free, less than your 10 GB minimum."}));
}

TEST_F(AccountRowsTest, StudioDiskFigures) {
  auto host = attach("{}");
  struct Case {
    const char* stats;
    std::uint32_t min_gb;
    const char* row;
  };
  // The figures sit on the edges. 10240 MB is exactly 10 GB and meets a minimum of 10; 1536 MB is
  // 1.5 GB and shows as 2. 1000 MB shows as 1 GB but fails even with a minimum of 0, so there is a
  // floor apart from the setting. A value that isn't a number counts as unknown and skips.
  const Case cases[] = {
      {R"({"disk_free_mb":10240})", 10, "disk ok 10 GB free where recordings go."},
      {R"({"disk_free_mb":1536})", 0, "disk ok 2 GB free where recordings go."},
      {R"({"disk_free_mb":1000})", 0, "disk fail 1 GB free: recordings and replays will fail. [#/studio/golive]"},
      {R"({"disk_free_mb":"lots"})", 10, "disk skip Studio isn't started: free space unknown."},
  };
  for (const auto& c : cases) {
    // The same host serves every case; replacing its statistics changes what the next build reads.
    host->statistics = json::parse_value(c.stats).value();
    core::ShowConfig config;
    config.min_disk_gb = c.min_gb;
    config.discord = false;
    EXPECT_EQ(rows_of(build(config), {"disk"}), std::vector<std::string>{c.row}) << c.stats;
  }
}

}  // namespace
}  // namespace corvalith::show
