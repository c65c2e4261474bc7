// Switching destinations on and off while a stream is live: an FFmpeg
// publishing into the local ingest stands for an external OBS, FFmpeg
// receivers stand for the servers. A destination turned on mid-stream joins
// the stream on air; the upload and the last sending destination ask first.
#include "engine/golive_tasks/changes/destination_order.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace gt = golive::testing;
using golive::DestinationConfig;

// The URL stops at /live because the stream key isn't part of the config. The test stores it as a
// secret named golive_dest_ plus the id, and it must match the path the receiver listens on.
DestinationConfig custom(std::string id, std::uint16_t port, bool enabled) {
  DestinationConfig d;
  d.id = std::move(id);
  d.kind = golive::DestinationKind::Custom;
  d.name = "Receiver " + d.id;
  d.url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
  d.enabled = enabled;
  return d;
}

// With -listen 1 FFmpeg acts as the server for one connection and exits when that connection ends,
// which the wait_exit checks rely on. Returning only once the port listens keeps a sender from
// connecting too early.
gt::Peer receiver(std::uint16_t port, const std::string& key, const std::filesystem::path& out) {
  gt::Peer p({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-listen", "1", "-i",
              "rtmp://127.0.0.1:" + std::to_string(port) + "/live/" + key, "-c", "copy", "-f", "flv", out.string()});
  EXPECT_TRUE(gt::wait_for_listen_socket(port));
  return p;
}

// -re sends at real-time speed, as a live encoder would. With 30 frames a second, -g 30 gives a
// key frame about once a second, so a destination that joins late soon has one to start from.
gt::Peer publisher(const std::string& address, const std::string& key) {
  return gt::Peer({"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                   "testsrc=size=320x240:rate=30", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                   "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-g", "30", "-pix_fmt",
                   "yuv420p", "-c:a", "aac", "-f", "flv", address + "/" + key});
}

// Turns success into text as well, so a failed comparison prints the code that came instead of
// just true or false.
std::string refusal_code(const EngineResult<golive::GoLiveConfig>& r) {
  if (r) return "accepted";
  const auto* record = std::get_if<EngineError::Record>(&r.error().value);
  return record ? record->record.code : "another error";
}

class LiveDestinationSwitch : public testing::EngineTest {
 protected:
  void TearDown() override { EXPECT_EQ(golive_shutdown(*engine_, 5s), 0u) << "every go-live task ended"; }

  // Being in the running map isn't enough: a destination that is there but in another state than
  // Live counts as not sending.
  bool sending(const std::string& id) {
    return engine_->golive().running.update([&](auto& running) {
      auto it = running.find(id);
      return it != running.end() && std::holds_alternative<golive::destination_state::Live>(it->second.status.get().state);
    });
  }
  template <class Ok>
  bool wait_until(Ok ok, std::chrono::milliseconds limit = 20s) {
    // The condition is tried before the clock is read, so it runs at least once even with a limit
    // of zero.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ok()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  // The order a, b, then the two that can't join, switched off unless named in `on`.
  EngineResult<golive::GoLiveConfig> order(bool a, bool b, bool confirm_upload = false, bool confirm_last = false,
                                           std::string_view on = "") {
    // The ids must be those in the saved config. b stays second in the list, which lets the test
    // read it as destinations[1].
    return run(change_destination_order(
        engine_, {{"a", a}, {"b", b}, {"twitch", on == "twitch"}, {"vertical", on == "vertical"}}, confirm_upload,
        confirm_last));
  }
};

TEST_F(LiveDestinationSwitch, ADestinationTurnedOnJoinsAndTheLastOneGoesOnlyWhenConfirmed) {
  const auto port_a = gt::free_port();
  const auto port_b = gt::free_port();
  golive::GoLiveConfig config = golive::go_live_config_default();
  DestinationConfig twitch;
  twitch.id = "twitch";
  twitch.enhanced = true;
  // Shares b's port without taking b's only connection, because each attempt to switch it on is
  // refused.
  DestinationConfig vertical = custom("vertical", port_b, false);
  vertical.canvas = golive::DestinationCanvas::Vertical;
  config.destinations = {custom("a", port_a, true), custom("b", port_b, false), twitch, vertical};
  ASSERT_TRUE(put_setting(engine_->store(), "golive", config));
  ASSERT_TRUE(engine_->secrets().set("golive_dest_a", "key-a"));
  ASSERT_TRUE(engine_->secrets().set("golive_dest_b", "key-b"));
  // Both receivers listen before the publisher starts, so a can be reached as soon as the stream
  // begins and b is ready for its later join.
  auto a = receiver(port_a, "key-a", dir_.path() / "a.flv");
  auto b = receiver(port_b, "key-b", dir_.path() / "b.flv");
  run(golive_startup(engine_, 0));
  const auto ingest = run(golive_ingest_url(engine_));
  ASSERT_TRUE(ingest);
  auto obs = publisher(ingest->address, ingest->key);
  // The changes below are live changes only once a is really on air.
  ASSERT_TRUE(wait_until([&] { return sending("a"); }));

  // Neither can join what is on air: each says why, and nothing is saved.
  struct Case {
    std::string_view on;
    std::string message;
  };
  const Case cannot_join[] = {
      {"twitch", "Twitch with Enhanced Broadcasting starts at the beginning of a stream: it can't join this one."},
      {"vertical", "The vertical stream isn't running, so this destination can't join it now."},
  };
  for (const auto& c : cannot_join) {
    // Both confirmations are given, so the refusal can't be one of the two questions: a yes
    // doesn't help a destination that needs an encode of its own.
    const auto refused = order(true, false, true, true, c.on);
    ASSERT_EQ(refusal_code(refused), "golive_needs_new_encode") << c.on;
    const auto& record = std::get<EngineError::Record>(refused.error().value).record;
    EXPECT_EQ(record.kind, ErrorKind::Unavailable);
    EXPECT_EQ(record.message, c.message);
    EXPECT_EQ(record.hint, "Stop and start the stream again with it ticked.");
  }
  for (const auto& d : golive_config_clone(engine_->golive()).destinations) {
    EXPECT_EQ(d.enabled, d.id == "a") << d.id << ": nothing is saved";
  }

  // The last check measured 8 Mbps: a second 6 Mbps stream doesn't fit.
  golive::UploadMeasurement measured;
  measured.measured_by = "cloudflare";
  measured.verdict.upload_kbps = 8000;
  measured.rows = {{.id = "a", .name = "Receiver a", .need_kbps = 3000}};
  engine_->golive().upload_measurement.set(measured);
  const auto over = order(true, true);
  EXPECT_EQ(refusal_code(over), "golive_upload_exceeded");
  EXPECT_FALSE(golive_config_clone(engine_->golive()).destinations[1].enabled) << "a refused change isn't saved";

  // The same change with the upload confirmed goes through. The answer may come before b is
  // connected, hence the wait for it after this.
  const auto joined = order(true, true, true);
  ASSERT_EQ(refusal_code(joined), "accepted");
  ASSERT_TRUE(wait_until([&] { return sending("b"); })) << "b joins the stream on air";
  EXPECT_TRUE(sending("a")) << "a goes on undisturbed";
  // Gives b time to record: 2 s at 30 frames a second is about 60 frames, well above the 30 asked
  // for at the end.
  std::this_thread::sleep_for(2s);

  // a and b are both sending, and this would switch off both at once without a yes.
  const auto last = order(false, false);
  ASSERT_EQ(refusal_code(last), "golive_last_destination");
  const auto& record = std::get<EngineError::Record>(last.error().value).record;
  EXPECT_EQ(record.kind, ErrorKind::Conflict);
  EXPECT_EQ(record.message, "That's the last destination: nothing will be sent to a platform any more.");
  EXPECT_EQ(record.hint, "The stream and the recording keep going. Confirm to stop sending.");
  // b goes and a still sends, so no question is asked. That leaves a as the last one, and the next
  // change needs confirm_last.
  EXPECT_EQ(refusal_code(order(true, false)), "accepted") << "one of two may go";
  EXPECT_EQ(refusal_code(order(false, false, false, true)), "accepted");
  // The senders end after the change is answered, so the map is polled until it is empty.
  EXPECT_TRUE(wait_until([&] { return engine_->golive().running.read([](const auto& r) { return r.empty(); }); }));
  // Waiting for the receivers to exit also means b.flv is finished before ffprobe reads it.
  EXPECT_EQ(b.wait_exit(5s), 0) << "b's server saw its stream end cleanly";
  EXPECT_EQ(a.wait_exit(5s), 0);
  EXPECT_GE(gt::ffprobe(dir_.path() / "b.flv").frames("video"), 30) << "b received the live stream";
}

// No stream runs here: a switch registered by hand stands for one in progress, and the test looks
// at whether the order change fires its cancel cell. Port 1 is only a filler, since nothing
// connects.
TEST_F(LiveDestinationSwitch, ASwitchedOffDestinationsQualitySwitchGivesUpWhenItsPictureKeepsAnother) {
  golive::GoLiveConfig config = golive::go_live_config_default();
  DestinationConfig vertical = custom("v", 1, true);
  vertical.canvas = golive::DestinationCanvas::Vertical;
  // a and b are on the main picture and v is alone on the vertical one. c stays off in each round.
  config.destinations = {custom("a", 1, true), custom("b", 1, false), vertical, custom("c", 1, false)};
  ASSERT_TRUE(put_setting(engine_->store(), "golive", config));
  GoLiveState& state = engine_->golive();
  struct Switch {
    std::string id;
    bool confirm_last;
    bool gives_up;
  };
  // a goes while b comes on its picture; v is its picture's last, so only a yes lets it go.
  for (const Switch& c : {Switch{"a", false, true}, Switch{"v", false, false}, Switch{"v", true, true}}) {
    // Fresh cells each round, so a cancel fired in one round can't show up in the next. The saved
    // config isn't reset: a round starts from what the one before left.
    QualitySwitch cells{new_signal_cell(), new_signal_cell(), false};
    QualitySwitchRegistration registration(state, c.id);
    // The switch has to be registered before the order changes, or there would be nothing to
    // cancel.
    ASSERT_TRUE(registration.enter(cells));
    const auto saved = run(change_destination_order(engine_, {{"a", c.id != "a"}, {"b", true}, {"v", c.id != "v"},
                                                              {"c", false}},
                                                    false, c.confirm_last));
    // The change is saved in all three rounds, also where v goes without a yes; only the
    // cancelling differs.
    ASSERT_TRUE(saved) << c.id;
    // Read right after the change returns, so the cancel must have been fired by then.
    EXPECT_EQ(cells.cancel.get(), c.gives_up) << c.id << " confirm_last=" << c.confirm_last;
  }
}

}  // namespace
}  // namespace corvalith::engine
