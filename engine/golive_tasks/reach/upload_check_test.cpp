/*
 * Runs the upload check against servers on loopback: a sink that takes the speed test's POSTs, a
 * bare TCP listener, and an nginx RTMP server for Twitch's own test. Tests that need destinations
 * save a go-live config first, then run the check and read the rows and verdict it returns, or its
 * error. The fixture is a template over the HTTP status the sink answers, so one set-up serves
 * both the working and the refusing speed test.
 */
#include "engine/golive_tasks/reach/upload_check.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "base/testing/loopback_listener.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/testing/speed_sink.hpp"
#include "engine/testing/test_engine.hpp"
#include "engine/accounts/connectors.hpp"
#include "golive/testing/nginx_rtmp.hpp"
#include "golive/testing/peers.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using golive::DestinationConfig;
using golive::DestinationKind;

// A TCP listener that accepts whatever connects.
class Listener {
 public:
  // Nothing here calls accept: the system completes the handshake for a listening socket, which is
  // enough for a probe that only needs its connect to succeed.
  Listener() {
    const auto listening = base::testing::listen_on_loopback();
    fd_ = listening.fd;
    port = listening.port;
  }
  // The port answers only while this object lives, so a test keeps it in scope until its check is
  // done.
  ~Listener() { ::close(fd_); }
  std::uint16_t port = 0;

 private:
  int fd_ = -1;
};


// Twitch as its connector names the ingest and the stream key.
class FakeTwitch final : public connector::testing::IdleConnector {
 public:
  explicit FakeTwitch(std::string server)
      : IdleConnector(core::Platform::Twitch, "FakeTwitch"), server_(std::move(server)) {}
  // The key given here is also the name the Twitch test looks for among nginx's recordings, so
  // changing one means changing the other.
  connector::Op<connector::IngestTarget> prepare_ingest() override {
    co_return connector::IngestTarget{server_, "bwkey", std::nullopt, std::nullopt};
  }

 private:
  std::string server_;
};

template <int Status>
class UploadCheckBase : public testing::EngineTest {
 protected:
  void SetUp() override {
    // Set before the base set-up runs, so the address is already in place by then and the speed
    // test posts to the sink rather than to a real server.
    this->env_.upload_test = sink_.base();
    EngineTest::SetUp();
  }
  // Besides building the config, this stores a stream key in the engine's secrets under an entry
  // named from the id. It can therefore be called only after SetUp, and two calls with the same id
  // write the same entry.
  DestinationConfig custom(std::string id, std::string url, bool enabled = true) {
    DestinationConfig d;
    d.id = id;
    d.kind = DestinationKind::Custom;
    d.name = "Mine " + id;
    d.url = std::move(url);
    d.enabled = enabled;
    (void)engine_->secrets().set(destination_key_entry(id), "key-" + id);
    return d;
  }
  // Blocks the calling thread, so it also works from a second thread. The result has two layers:
  // the outer one fails when the task itself broke down, the inner one is the check's own answer,
  // and tests unwrap both.
  std::expected<EngineResult<golive::UploadMeasurement>, base::InternalError> check() {
    return async::block_on(runtime_.executor(), upload_check(engine_));
  }
  testing::SpeedSink sink_{Status};
};
using UploadCheckTest = UploadCheckBase<200>;
using RefusedUploadCheckTest = UploadCheckBase<503>;

TEST_F(UploadCheckTest, NoDestinationStillMeasuresAndKeepsTheResult) {
  auto got = run(upload_check(engine_));
  ASSERT_TRUE(got) << to_text(got.error());
  EXPECT_EQ(got->measured_by, "cloudflare");
  EXPECT_TRUE(got->rows.empty());
  // A full check makes two POSTs; the test of a refused second check relies on the same count.
  EXPECT_EQ(sink_.posts.load(), 2);
  EXPECT_GT(got->verdict.upload_kbps, 0U);
  EXPECT_TRUE(got->verdict.message.starts_with("Your upload is ")) << got->verdict.message;
  EXPECT_TRUE(got->verdict.message.ends_with(". Turn on a platform to check it.")) << got->verdict.message;
  EXPECT_EQ(engine_->golive().upload_measurement.get(), *got);
}

TEST_F(UploadCheckTest, EachEnabledServerIsProbedAndOnlyTheReachableCount) {
  Listener open;
  // No listener stands behind this port, so a connect to it is refused at once.
  const auto closed = golive::testing::free_port();
  golive::GoLiveConfig config;
  config.destinations = {
      custom("c_up", "rtmp://127.0.0.1:" + std::to_string(open.port) + "/live"),
      custom("c_down", "rtmp://127.0.0.1:" + std::to_string(closed) + "/live"),
      custom("c_srt", "srt://127.0.0.1:9000?streamid=x"),
      custom("c_off", "rtmp://127.0.0.1:1/live", false),
  };
  // Made by hand, with no account connected and no key stored, which is what gives its row a
  // problem further down.
  DestinationConfig twitch;
  twitch.id = "twitch";
  twitch.kind = DestinationKind::Twitch;
  twitch.enabled = true;
  config.destinations.push_back(twitch);
  run(save_golive_config(*engine_, config));

  auto got = run(upload_check(engine_));
  ASSERT_TRUE(got) << to_text(got.error());
  // Five destinations are saved but the disabled one gets no row. The rows keep the settings'
  // order, so the indexes below are c_up, c_down, c_srt and twitch.
  ASSERT_EQ(got->rows.size(), 4U);
  const auto& up = got->rows[0];
  EXPECT_EQ(up.id, "c_up");
  EXPECT_EQ(up.server, "127.0.0.1");
  EXPECT_TRUE(up.delay_ms.has_value());
  EXPECT_FALSE(up.problem.has_value()) << *up.problem;
  EXPECT_EQ(up.need_kbps, 6160U);
  EXPECT_TRUE(got->rows[1].problem.has_value());
  EXPECT_FALSE(got->rows[1].delay_ms.has_value());
  // The SRT server is listed but not timed: it has neither a delay nor a problem. With no problem
  // against it, it still counts in the verdict's need.
  EXPECT_EQ(got->rows[2].server, "127.0.0.1:9000");
  EXPECT_FALSE(got->rows[2].delay_ms.has_value());
  EXPECT_FALSE(got->rows[2].problem.has_value());
  EXPECT_EQ(got->rows[3].problem, "Connect Twitch in Settings, Accounts first.");
  EXPECT_EQ(got->measured_by, "cloudflare") << "a Twitch destination without its account can't run Twitch's test";
  // Of the four rows, c_down and twitch carry a problem and add nothing, so the need is 6160 +
  // 6160 = 12320.
  EXPECT_EQ(got->verdict.need_kbps, 2U * 6160U) << "the reachable server and the SRT one";
  const std::string names = got->rows[1].name + ", " + got->rows[3].name;
  EXPECT_TRUE(got->verdict.message.ends_with(" " + names + " couldn't be reached, not counted.")) << got->verdict.message;
}

TEST_F(UploadCheckTest, TheVerticalPictureNeedsWhatItsCanvasOrItsCutSends) {
  auto vertical = custom("v", "srt://127.0.0.1:9000?streamid=v");
  vertical.canvas = golive::DestinationCanvas::Vertical;
  golive::GoLiveConfig config;
  config.destinations = {vertical};
  run(save_golive_config(*engine_, config));
  auto got = run(upload_check(engine_));
  ASSERT_TRUE(got) << to_text(got.error());
  ASSERT_EQ(got->rows.size(), 1U);
  // That is 6000 of video plus 160 of sound, and not the 4660 set aside for a vertical destination
  // without a figure.
  EXPECT_EQ(got->rows[0].need_kbps, 6160U) << "the vertical canvas at the main bitrate, with its sound";

  // With the cut as its source, the vertical picture's need follows the cut's own bitrate: 3000 +
  // 160 of sound = 3160. The config has to be saved again for the next check to see it.
  config.vertical_source = golive::VerticalSource::Cut;
  config.cut.kbps = 3000;
  run(save_golive_config(*engine_, config));
  got = run(upload_check(engine_));
  ASSERT_TRUE(got) << to_text(got.error());
  EXPECT_EQ(got->rows[0].need_kbps, 3160U) << "the cut's bitrate, with its sound";
}

TEST_F(UploadCheckTest, ATwitchDestinationMeasuresWithTwitchsBandwidthTest) {
  store::testing::TempFolder dir;
  golive::testing::Nginx nginx(dir.path());
  ASSERT_TRUE(nginx.up());
  // The fake has to be installed before the check, since it names nginx as the ingest to publish
  // to.
  engine_->connectors().install(
      std::make_shared<FakeTwitch>("rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app"), std::nullopt);
  DestinationConfig twitch;
  twitch.id = "twitch";
  twitch.kind = DestinationKind::Twitch;
  twitch.enabled = true;
  run(save_golive_config(*engine_, golive::GoLiveConfig{{twitch}}));

  auto got = run(upload_check(engine_));
  ASSERT_TRUE(got) << to_text(got.error());
  EXPECT_EQ(got->measured_by, "twitch");
  EXPECT_EQ(sink_.posts.load(), 0) << "the HTTP test didn't run";
  EXPECT_GT(got->verdict.upload_kbps, 0U);
  ASSERT_EQ(got->rows.size(), 1U);
  EXPECT_TRUE(got->rows[0].delay_ms.has_value());
  EXPECT_TRUE(got->verdict.fits) << got->verdict.message;
  EXPECT_TRUE(std::filesystem::exists(nginx.recording("bwkey"))) << "the test published to the ingest";
}

TEST_F(UploadCheckTest, ASecondCheckWhileOneRunsIsRefusedAndTheFirstFinishes) {
  // The sink keeps back its answers while this is set, which holds the first check in the middle
  // of its test.
  sink_.hold = true;
  auto first = std::async(std::launch::async, [this] { return check(); });
  // The first POST arriving proves that the first check is under way; starting the second one
  // sooner could let it win. The 10 s limit ends the wait if no POST comes.
  for (const auto until = std::chrono::steady_clock::now() + 10s;
       sink_.posts.load() == 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(5ms);
  }
  auto second = check();
  ASSERT_TRUE(second);
  ASSERT_FALSE(*second);
  const auto* limited = second->error().as<EngineError::RateLimited>();
  ASSERT_NE(limited, nullptr);
  EXPECT_EQ(limited->message, "An upload check or OBS change is already running.");
  // Let go before the wait below, because the first check can't finish while its answer is held
  // back.
  sink_.hold = false;
  auto done = first.get();
  ASSERT_TRUE(done);
  EXPECT_TRUE(*done) << to_text(done->error());
  EXPECT_EQ(sink_.posts.load(), 2) << "the refused check sent nothing";
}

TEST_F(RefusedUploadCheckTest, ASpeedTestThatRefusesEndsTheCheckAndKeepsTheLastResult) {
  // A value no real check would give, so an overwritten result would show in the comparison below.
  golive::UploadMeasurement kept{.at = 1, .measured_by = "cloudflare"};
  engine_->golive().upload_measurement.set(kept);
  auto got = check();
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got);
  const auto* record = got->error().as<EngineError::Record>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->record.code, "golive_upload");
  EXPECT_EQ(record->record.message, "The upload test couldn't run: the speed test answered 503");
  EXPECT_EQ(record->record.hint, "Check your internet connection, then try again.");
  EXPECT_EQ(engine_->golive().upload_measurement.get(), kept);
  // A check that fails must release the gate too, or later checks would be refused as already
  // running. The permit taken here is dropped at the end of the statement.
  EXPECT_TRUE(engine_->golive().obs_setup_gate.try_acquire().has_value()) << "the gate is given back";
}

}  // namespace
}  // namespace corvalith::engine
