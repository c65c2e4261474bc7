// A destination tested before going live: a platform at the ingest its
// connector names for the destination's picture (the user's server only when
// the connector answered), a custom server at its own address, all within the
// pre-flight's 8 seconds.
#include "engine/golive_tasks/reach/destination_reach.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/testing/peers.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

namespace CE = core::connector_error;
using golive::DestinationCanvas;
using golive::DestinationKind;

// YouTube naming one ingest per picture; a failure instead when `refuse`, never when `hang`.
class ScriptedYoutube final : public connector::testing::IdleConnector {
 public:
  ScriptedYoutube() : IdleConnector(core::Platform::Youtube, "ScriptedYoutube") {}
  std::string main_url;
  std::string vertical_url;
  bool refuse = false;
  bool hang = false;
  // Counts calls, not keys: an empty list adds one as well.
  std::atomic<int> keys_given{0};

  connector::Op<std::string> ingest_url() override { return answer(main_url); }
  connector::Op<std::string> vertical_ingest_url() override { return answer(vertical_url); }
  // Resolving a target for the reach test asks for the two addresses alone, so an empty ingest is
  // enough here.
  connector::Op<connector::IngestTarget> prepare_ingest() override { co_return connector::IngestTarget{}; }
  void set_name_list(std::vector<std::string> /*keys*/) override { ++keys_given; }

 private:
  // Both pictures answer through here, so one flag makes either of them fail or hang. `hang` is
  // looked at first and wins over `refuse`.
  connector::Op<std::string> answer(std::string url) {
    if (hang) {
      auto [tx, rx] = async::watch(false);
      // The sender stays in scope and never sends, so this wait ends only when the operation
      // itself is dropped, as the pre-flight does at its limit.
      while (co_await rx.changed()) {
      }
    }
    if (refuse) co_return std::unexpected(CE::Refused{core::Platform::Youtube, "the channel can't stream"});
    co_return url;
  }
};

golive::DestinationConfig destination(std::string id, DestinationKind kind, DestinationCanvas canvas) {
  golive::DestinationConfig d;
  d.id = std::move(id);
  d.kind = kind;
  d.enabled = true;
  d.canvas = canvas;
  return d;
}

class DestinationReach : public testing::EngineTest {
 protected:
  // Replaces the list and the advanced settings together; leaving out the second argument clears
  // any server set before.
  void configure(std::vector<golive::DestinationConfig> list, golive::Advanced advanced = {}) {
    engine_->golive().config.update([&](golive::GoLiveConfig& c) {
      c.destinations = std::move(list);
      c.advanced = std::move(advanced);
    });
  }
  golive::ReachReport test(const std::string& id) {
    auto got = run(test_destination(*engine_, id));
    // An error is recorded and an empty report returned, because the fatal `ASSERT_TRUE` can't be
    // used in a function that returns a value.
    EXPECT_TRUE(got) << id;
    return got ? *got : golive::ReachReport{};
  }
};

// The cases cover the default port of each scheme, 1935 and 443, a typed port that is kept, a host
// turned to lower case and a path of more than one part.
TEST(RtmpAddressText, ThePortIsAlwaysWrittenOut) {
  struct Case {
    const char* typed;
    const char* want;
  };
  const Case cases[] = {
      {"rtmp://Live.Example/app", "rtmp://live.example:1935/app"},
      {"rtmps://a.rtmps.youtube.com/live2", "rtmps://a.rtmps.youtube.com:443/live2"},
      {"rtmp://127.0.0.1:2000/live/extra", "rtmp://127.0.0.1:2000/live/extra"},
  };
  for (const auto& c : cases) {
    auto parsed = golive::parse_rtmp_server_url(c.typed);
    ASSERT_TRUE(parsed) << c.typed;
    EXPECT_EQ(rtmp_address_text(*parsed), c.want);
  }
}

TEST_F(DestinationReach, APlatformIsTestedAtTheIngestOfItsPicture) {
  const auto port = golive::testing::free_port();
  // Nothing listens on this port, so a test that reaches it has to fail. That is how the two
  // pictures are told apart.
  const auto closed = golive::testing::free_port();
  auto youtube = std::make_shared<ScriptedYoutube>();
  youtube->main_url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live2";
  youtube->vertical_url = "rtmp://127.0.0.1:" + std::to_string(closed) + "/live2";
  engine_->connectors().install(youtube, std::nullopt);
  // Two destinations of one id: the first is the one tested.
  configure({destination("yt", DestinationKind::Youtube, DestinationCanvas::Main),
             destination("yt", DestinationKind::Youtube, DestinationCanvas::Vertical),
             destination("yt_v", DestinationKind::Youtube, DestinationCanvas::Vertical)});
  // ffmpeg plays the ingest server: with `-listen 1` it waits for one connection on the main
  // address.
  golive::testing::Peer ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-listen", "1", "-i",
                                youtube->main_url + "/k", "-f", "null", "-"});
  // The process needs a moment to open its port; testing before that would fail for the wrong
  // reason.
  ASSERT_TRUE(golive::testing::wait_for_listen_socket(port));
  const auto main = test("yt");
  // Success also shows that the first "yt" was chosen, since the second one is vertical and would
  // have gone to the closed port.
  EXPECT_TRUE(main.ok) << main.message;
  EXPECT_TRUE(main.rtt_ms);
  const auto vertical = test("yt_v");
  EXPECT_FALSE(vertical.ok) << "the vertical ingest is the closed port";
  // One for "yt" and one for "yt_v".
  EXPECT_EQ(youtube->keys_given.load(), 2) << "the vertical keys go with every test";
  // An unknown id is an error rather than a failed report, so it is run directly instead of
  // through `test`, which expects a report.
  EXPECT_FALSE(run(test_destination(*engine_, "nobody")));
}

TEST_F(DestinationReach, TheUsersServerStandsOnlyWhenThePlatformAnswered) {
  auto youtube = std::make_shared<ScriptedYoutube>();
  // A name that can't resolve. The cases below end before any connection is tried, so it is never
  // looked up.
  youtube->main_url = "rtmp://ingest.invalid/live2";
  engine_->connectors().install(youtube, std::nullopt);
  golive::Advanced advanced;
  // An SRT address in place of a platform's server is refused by the RTMP check, and that message
  // proves the user's server was the one used.
  advanced.per["yt"] = golive::DestAdvanced{.server = "srt://other.example:9000"};
  configure({destination("yt", DestinationKind::Youtube, DestinationCanvas::Main),
             destination("tw", DestinationKind::Twitch, DestinationCanvas::Main)},
            advanced);
  struct Case {
    const char* id;
    bool refuse;
    const char* message;
  };
  // The first two cases differ in the connector's answer alone: when it answers, the user's server
  // is checked and refused; when it refuses, its own reason comes back and the server isn't looked
  // at. In the third no Twitch connector is installed, so nothing can be asked.
  const Case cases[] = {
      {"yt", false, "The server address must start with rtmp:// or rtmps://."},
      {"yt", true, "YouTube: the channel can't stream"},
      {"tw", false, "Connect Twitch in Settings, Accounts first."},
  };
  for (const auto& c : cases) {
    youtube->refuse = c.refuse;
    const auto got = test(c.id);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.message, c.message) << c.id;
    // No round trip was measured, because each case fails before a connection.
    EXPECT_FALSE(got.rtt_ms);
  }
}

TEST_F(DestinationReach, ACustomServerIsTestedWithItsKeyAndAHangingPlatformTimesOut) {
  auto custom = destination("c_1", DestinationKind::Custom, DestinationCanvas::Main);
  custom.url = "srt://127.0.0.1:" + std::to_string(golive::testing::free_port(true));
  auto youtube = std::make_shared<ScriptedYoutube>();
  youtube->hang = true;
  engine_->connectors().install(youtube, std::nullopt);
  configure({custom, destination("yt", DestinationKind::Youtube, DestinationCanvas::Main)});
  // Stored under the entry `test_destination` reads, so the test runs with a key as it would for a
  // saved server.
  ASSERT_TRUE(engine_->secrets().set(destination_key_entry("c_1"), "stream-id"));
  // Handed over as saved: an SRT address is the SRT test's, not refused as a bad RTMP one.
  const auto srt = test("c_1");
  EXPECT_FALSE(srt.ok) << "nobody listens there";
  EXPECT_NE(srt.message, "The server address must start with rtmp:// or rtmps://.");

  // The connector never answers, so this takes the full limit and shows that the time spent asking
  // the platform counts towards it.
  const auto hung = run(preflight_destination_check(*engine_, "yt"));
  EXPECT_EQ(hung.id, "yt");
  EXPECT_TRUE(std::holds_alternative<preflight_outcome::TimedOut>(hung.outcome));
  // An unknown id ends at once and keeps its error, so callers can tell it from a test that ran
  // out of time.
  const auto missing = run(preflight_destination_check(*engine_, "nobody"));
  EXPECT_TRUE(std::holds_alternative<EngineError>(missing.outcome));
}

}  // namespace
}  // namespace corvalith::engine
