// Going live end to end: the start-up opens the local ingest, an FFmpeg
// publishing into it stands for an external OBS, and the main loop starts the
// configured destinations towards FFmpeg receivers, follows one that drops and
// comes back, lets a standby backup stand in, and stops them all at the end.
#include "engine/golive_tasks/testing/golive_loop.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "base/testing/log_capture.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/start_destination.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace gt = golive::testing;
using golive::DestinationConfig;
using golive::DestinationKind;
using testing::is;

// The short name keeps the destination lists below readable; the shared helper builds an RTMP
// destination towards a receiver on that port.
DestinationConfig custom(std::string id, std::uint16_t port) { return testing::rtmp_destination(std::move(id), port); }

gt::Peer receiver(std::uint16_t port, const std::string& key, const std::filesystem::path& out) {
  return testing::rtmp_receiver(port, key, out);
}

// The keyframe distance is given in frames. 90 means one every 3 s, so the default of 30 means one
// a second.
gt::Peer publisher(const std::string& address, const std::string& key, const std::string& gop = "30") {
  return testing::test_publisher(address, key, gop);
}

using GoLiveLoop = testing::GoLiveLoopTest;

TEST_F(GoLiveLoop, GoesLiveToTwoDestinationsFollowsOneThatDropsAndStopsBothAtTheEnd) {
  const auto port_a = gt::free_port();
  const auto port_b = gt::free_port();
  golive::Advanced advanced = golive::advanced_default();
  // Short waits between tries, so the reconnect of b fits into the test.
  advanced.per["b"] = golive::DestAdvanced{.first_retry_s = 1, .max_retry_s = 2};
  configure({custom("a", port_a), custom("b", port_b)}, advanced);
  set_key("a", "key-a");
  set_key("b", "key-b");
  // Subscribed before anything starts, so the search for keys at the end covers the frames of the
  // whole run.
  auto frames = engine_->bus().subscribe_live();
  // The receivers come up before the stream, so the first connection of each destination finds
  // someone listening.
  auto a = receiver(port_a, "key-a", dir_.path() / "a.flv");
  auto b = receiver(port_b, "key-b", dir_.path() / "b1.flv");
  const IngestUrl ingest = start_golive();
  // An open ingest isn't a live stream: the flag turns only once a publisher sends.
  EXPECT_FALSE(engine_->live_flag().get());

  auto obs = publisher(ingest.address, ingest.key);
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("a"));
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("b"));
  EXPECT_TRUE(engine_->live_flag().get());
  // The number is still 1 when the stream ends below: the drop of b in between doesn't count as a
  // new stream.
  EXPECT_EQ(engine_->golive().stream_watch.get(), (StreamWatch{1, true}));
  // Gives the receiver of b time to take in a part of the stream before it is cut off.
  std::this_thread::sleep_for(2s);

  b.stop();  // the receiver drops mid-stream
  // Asks for a status that isn't live, not for a missing one: the entry has to stay while the
  // destination reconnects.
  ASSERT_TRUE(wait_until([&] {
    auto s = status("b");
    return s && !is<golive::destination_state::Live>(*s);
  }));
  EXPECT_TRUE(is<golive::destination_state::Live>(*status("a"))) << "the other destination goes on";
  // Same port and key, but another file, so the frames counted at the end can only have come after
  // the reconnect.
  auto b_again = receiver(port_b, "key-b", dir_.path() / "b2.flv");
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("b"));
  std::this_thread::sleep_for(2s);

  obs.interrupt();  // the encoder stops: the stream ends and every destination stops
  ASSERT_TRUE(none_running());
  EXPECT_FALSE(engine_->live_flag().get());
  EXPECT_EQ(engine_->golive().stream_watch.get(), (StreamWatch{1, false}));
  // An exit code of 0 shows that the receiver saw its stream end in order and wasn't cut off.
  EXPECT_EQ(a.wait_exit(5s), 0);
  EXPECT_EQ(b_again.wait_exit(5s), 0);

  // At 30 frames a second the two pauses alone give a about 120 frames and the second file of b
  // about 60, so the limits of 100 and 30 leave room for slow starts.
  EXPECT_GE(gt::ffprobe(dir_.path() / "a.flv").frames("video"), 100) << "a got the whole stream";
  EXPECT_GE(gt::ffprobe(dir_.path() / "b2.flv").frames("video"), 30) << "b got the stream again after its reconnect";
  // The stopped tasks are closed before the off events are written.
  EXPECT_TRUE(wait_until([&] { return engine_->golive().golive_log.get().size() == 4; }, 5s));
  const auto log = engine_->golive().golive_log.get();
  std::vector<std::pair<std::string, bool>> events;
  for (const auto& e : log) events.emplace_back(e.label, e.on);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<std::string, bool>{"Receiver a", false}), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<std::string, bool>{"Receiver b", true}), 1);

  bool saw_live_frame = false;
  for (const auto& frame : drain(frames)) {
    // Searched as plain text, so that the keys would be found wherever in a frame they stood.
    if (frame.find("\"type\":\"golive\"") != std::string::npos &&
        frame.find("\"state\":\"live\"") != std::string::npos) {
      saw_live_frame = true;
    }
    EXPECT_EQ(frame.find("key-a"), std::string::npos) << "no stream key on the live socket";
    EXPECT_EQ(frame.find(ingest.key), std::string::npos);
  }
  EXPECT_TRUE(saw_live_frame) << "the live socket showed the destinations live";
}

TEST_F(GoLiveLoop, AStandbyBackupStandsInForADestinationThatCantSend) {
  const auto dead_port = gt::free_port();  // nothing listens: the primary never gets live
  const auto backup_port = gt::free_port();
  golive::Advanced advanced = golive::advanced_default();
  // Being named as the backup of another destination is what makes "spare" a standby, though it is
  // in the list like any other.
  advanced.per["main"] = golive::DestAdvanced{.backup = "spare"};
  configure({custom("main", dead_port), custom("spare", backup_port)}, advanced);
  set_key("main", "key-main");
  set_key("spare", "key-spare");
  auto spare = receiver(backup_port, "key-spare", dir_.path() / "spare.flv");
  base::testing::LogCapture logs;
  const IngestUrl ingest = start_golive();
  auto obs = publisher(ingest.address, ingest.key);

  // Waiting for the primary's status first gives the next check its meaning: the loop has begun
  // starting destinations and has left the standby out.
  ASSERT_TRUE(wait_until([&] { return status("main").has_value(); }));
  EXPECT_FALSE(status("spare")) << "a standby waits while its primary may still come up";
  // A longer limit, since the primary has to be found unable to send before the backup may begin.
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("spare", 20s));
  EXPECT_TRUE(logs.contains("Go live: a destination can't send, its backup takes over dest=main"));
  EXPECT_TRUE(status("main")) << "the primary keeps trying beside its backup";
  // Three seconds are about 90 frames, and half of that is asked for below.
  std::this_thread::sleep_for(3s);
  obs.interrupt();
  ASSERT_TRUE(none_running());
  EXPECT_EQ(spare.wait_exit(5s), 0);
  EXPECT_GE(gt::ffprobe(dir_.path() / "spare.flv").frames("video"), 45) << "the backup carried the stream";
}

// A quit while live: the main loop, the ingest's accept loop and the live
// destination all end within the limit, and the receiver sees its sender go.
TEST_F(GoLiveLoop, AShutDownWhileLiveEndsEveryGoLiveTaskInTime) {
  const auto port = gt::free_port();
  configure({custom("a", port)});
  set_key("a", "key-a");
  auto a = receiver(port, "key-a", dir_.path() / "a.flv");
  const IngestUrl ingest = start_golive();
  auto obs = publisher(ingest.address, ingest.key);
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("a"));

  // The publisher is still sending at this point, so the tasks end because of the quit and not
  // because the stream did.
  EXPECT_EQ(golive_shutdown(*engine_, 5s), 0u);
  EXPECT_FALSE(engine_->golive().main_loop.get().has_value());
  EXPECT_FALSE(status("a"));
  // Unlike after a normal end, the exit code doesn't have to be 0 here; what counts is that the
  // receiver ended at all.
  EXPECT_NE(a.wait_exit(5s), -1) << "the destination's connection closed";
}

TEST_F(GoLiveLoop, ADestinationThatCantStartSaysWhyAndTheOthersStart) {
  // One port serves for all of them, because only "fine" gets as far as connecting.
  const auto port = gt::free_port();
  // Each blocked destination lacks just one thing, so each reason can be traced to its cause: no
  // address, a scheme without its colon, no connected account, an SRT address, or no key.
  auto no_address = custom("no_address", port);
  no_address.url.reset();
  auto bad_scheme = custom("bad_scheme", port);
  bad_scheme.url = "http//127.0.0.1/live";
  DestinationConfig twitch;
  twitch.id = "twitch";
  twitch.kind = DestinationKind::Twitch;
  twitch.enabled = true;
  auto srt = custom("srt", port);
  srt.url = "srt://127.0.0.1:9000";
  // "fine" stands last, so the blocked ones ahead of it would show if they held it up.
  configure({custom("no_key", port), no_address, bad_scheme, twitch, srt, custom("fine", port)});
  // "no_key" is left out on purpose. "twitch" has none either, but its missing account is the
  // reason expected.
  for (const char* id : {"no_address", "bad_scheme", "srt", "fine"}) set_key(id, "k");
  auto fine = receiver(port, "k", dir_.path() / "fine.flv");
  base::testing::LogCapture logs;
  const IngestUrl ingest = start_golive();
  auto obs = publisher(ingest.address, ingest.key);
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("fine"));

  const std::map<std::string, std::string> expected{
      {"no_key", "This server's stream key is missing: remove it and add it again."},
      {"no_address", "This server has no address."},
      {"bad_scheme", "The server address must start with rtmp:// or rtmps://."},
      {"twitch", "Connect Twitch in Settings, Accounts first."},
      {"srt", "SRT, RIST and WebRTC go out from Studio: go live there."},
  };
  // Compares the whole map, which also shows that "fine" has no reason against it.
  EXPECT_EQ(engine_->golive().start_blocked_reasons.get(), expected);
  EXPECT_TRUE(logs.contains("Go live: a destination can't start dest=no_key"));
  EXPECT_TRUE(logs.contains("Go live: a direct destination can't start dest=srt"));
  EXPECT_FALSE(logs.contains("dest=fine reason"));
  EXPECT_FALSE(logs.contains(ingest.key)) << "the ingest key is never logged";
  obs.interrupt();
  ASSERT_TRUE(none_running());
  // Cleared once the stopped destinations have closed, after `running` empties.
  EXPECT_TRUE(wait_until([&] { return engine_->golive().start_blocked_reasons.get().empty(); }, 5s))
      << "nothing is held back once nothing is wanted";
}

// Instagram takes a keyframe every 2 s at most and the stream sends one every
// 3 s: the destination the stream began with was never asked, one switched on
// mid-stream waits with the reason, and another switched on with it joins.
TEST_F(GoLiveLoop, ADestinationSwitchedOnMidStreamJoinsOnlyAStreamItTakesAsItIs) {
  const auto port_a = gt::free_port();
  const auto port_b = gt::free_port();
  // The keyframe limit hangs on the brand, so the same kind of server is tested with and without
  // it.
  auto instagram = [](DestinationConfig d) {
    d.brand = "instagram";
    return d;
  };
  // Both late ones point at the same port and key, as only one of them may join.
  auto late = custom("late", port_b);
  auto late_insta = instagram(custom("late_insta", port_b));
  // Switched off at first, so the stream begins with "insta" alone.
  late.enabled = late_insta.enabled = false;
  configure({instagram(custom("insta", port_a)), late, late_insta});
  for (const char* id : {"insta", "late", "late_insta"}) set_key(id, "k");
  auto a = receiver(port_a, "k", dir_.path() / "a.flv");
  auto b = receiver(port_b, "k", dir_.path() / "b.flv");
  base::testing::LogCapture logs;
  const IngestUrl ingest = start_golive();
  // 90 frames between keyframes are 3 s, one more than the brand takes.
  auto obs = publisher(ingest.address, ingest.key, "90");
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("insta"));
  auto main_hub = get_or_create_hub(engine_->golive(), std::string(kMainHub), false);
  // The interval has no value until the hub has measured it. Switching the others on sooner would
  // leave the join check with nothing to compare.
  ASSERT_TRUE(wait_until([&] { return golive::hub_stream_stats(*main_hub).keyframe_interval_ms.has_value(); }));

  auto config = golive_config_clone(engine_->golive());
  for (auto& d : config.destinations) d.enabled = true;
  set_golive_config(engine_->golive(), config);
  // Storing the configuration alone isn't relied on here: the reconcile is started again so that
  // it picks up the two new destinations now.
  run(restart_golive_reconcile(engine_));
  ASSERT_TRUE(wait_for<golive::destination_state::Live>("late"));
  // Looked at once "late" is live, so the same change has been acted on and the absence isn't just
  // a matter of time.
  EXPECT_FALSE(status("late_insta"));
  const std::map<std::string, std::string> expected{
      {"late_insta",
       "Receiver late_insta wants a keyframe every 2 s and this stream sends one every 3 s. Changing the live encode "
       "would change every other output."}};
  // "insta" has the same brand and the same stream, yet no reason stands against it: the limit
  // only holds back those who join a stream already running.
  EXPECT_EQ(engine_->golive().start_blocked_reasons.get(), expected);
  EXPECT_TRUE(logs.contains("Go live: destination cannot join live encode dest=late_insta"));
  EXPECT_FALSE(logs.contains("dest=insta why"));

  obs.interrupt();
  ASSERT_TRUE(none_running());
  EXPECT_TRUE(wait_until([&] { return engine_->golive().start_blocked_reasons.get().empty(); }, 5s))
      << "the reason goes with the stream";
}

TEST_F(GoLiveLoop, TheIngestAddressIsOffUntilTheStartUpAndNamesThePortItBound) {
  // Asked before any start-up, so there is no bound port to name and both addresses answer with an
  // error.
  auto off = run(golive_ingest_url(engine_));
  ASSERT_FALSE(off);
  const auto* action = off.error().as<EngineError::Action>();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->error.status, 422);
  EXPECT_EQ(action->error.code, "golive_off");
  EXPECT_EQ(action->error.message, "Corvalith's local stream server isn't running.");
  EXPECT_EQ(action->error.hint, "Restart Corvalith and try again.");
  EXPECT_FALSE(run(golive_vertical_ingest_url(engine_)));

  // The configured port is taken: a free one is chosen without an error.
  const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port is left at zero, so the system picks a free one; getsockname reads it back after the
  // bind.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The socket listens and stays open until the start-up is over, so the ingest can't get this
  // port in between.
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len);
  golive::Advanced advanced = golive::advanced_default();
  advanced.port = ntohs(a.sin_port);
  configure({}, advanced);

  base::testing::LogCapture logs;
  run(golive_startup(engine_, 1935));
  auto url = run(golive_ingest_url(engine_));
  ::close(taken);
  ASSERT_TRUE(url);
  // Falling back to another port counts as normal and must not be logged as a failure.
  EXPECT_FALSE(logs.contains("couldn't"));
  EXPECT_TRUE(url->address.starts_with("rtmp://127.0.0.1:"));
  EXPECT_TRUE(url->address.ends_with("/live"));
  EXPECT_NE(url->address, "rtmp://127.0.0.1:" + std::to_string(advanced.port) + "/live");
  EXPECT_TRUE(logs.contains("Go live: OBS can stream here server=" + url->address));
  // Three characters of prefix and 36 of lower-case hex. The search for other characters starts at
  // 3, as the prefix itself isn't hex.
  EXPECT_EQ(url->key.size(), 3u + 36u);
  EXPECT_TRUE(url->key.starts_with("qx_"));
  EXPECT_EQ(url->key.find_first_not_of("0123456789abcdef", 3), std::string::npos);
  EXPECT_EQ(engine_->secrets().get("golive_ingest_key").value(), url->key) << "kept for the next runs";
  auto vertical = run(golive_vertical_ingest_url(engine_));
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->address, url->address);
  // Both pictures share one address, so the added "v" is what tells the vertical stream from the
  // main one.
  EXPECT_EQ(vertical->key, url->key + "v");
  EXPECT_TRUE(find_destination(golive_config_clone(engine_->golive()), "youtube_vertical"))
      << "the vertical YouTube destination joins the working copy";

  // A second start-up with another port changes nothing: the address in use stays the one handed
  // out before.
  run(golive_startup(engine_, 0));  // once only
  EXPECT_EQ(run(golive_ingest_url(engine_))->address, url->address);
}

TEST_F(GoLiveLoop, TheRoutesGoLiveLockIsTheLoopsOwn) {
  // Takes the lock from the loop's side and then tries it from the routes' side, which can only
  // fail if both are the same lock.
  auto held = engine_->golive().golive_lock.try_lock();
  ASSERT_TRUE(held);
  EXPECT_FALSE(engine_->studio_locks().mutex(studio::StudioLock::Golive).try_lock())
      << "a route would otherwise change go-live while a reconcile runs";
  held.reset();
  // Getting it after the release shows that the refusal above came from the held guard and nothing
  // else.
  EXPECT_TRUE(engine_->studio_locks().mutex(studio::StudioLock::Golive).try_lock());
}

TEST_F(GoLiveLoop, ASettingThatDoesntReadIsLoggedAndTheIngestStillOpens) {
  // Written straight into the table, as a number in place of the list can't be expressed through
  // the typed configuration.
  sql("INSERT INTO settings (key, value, updated_at) VALUES ('golive', '{\"destinations\": 7}', 0)");
  base::testing::LogCapture logs;
  run(golive_startup(engine_, 0));
  EXPECT_EQ(logs.count("the Go live setting couldn't be read"), 1u);
  EXPECT_TRUE(run(golive_ingest_url(engine_)));
  // The unreadable setting is replaced by the default as a whole, so the loop has a usable list to
  // work with.
  EXPECT_EQ(golive_config_clone(engine_->golive()).destinations, golive::go_live_config_default().destinations);
}

}  // namespace
}  // namespace corvalith::engine
