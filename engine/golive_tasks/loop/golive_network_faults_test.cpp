// Going live across a real link to a far host of the test's own (a network
// namespace): a server cut off by a partition hands over to its standby backup,
// a server killed mid-stream is retried with growing, jittered waits while the
// other destination's receiver misses nothing, a slow route takes the lighter
// stream, upload protection follows a link whose bandwidth is limited and
// lifted, every server cut off ends the Studio's stream and its show, and a
// changed destination list starts and stops only what changed. Frames are
// counted where they arrive.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/testing/golive_loop.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_feeder.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/net_lab.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace gt = golive::testing;
using golive::destination_state::Failed;
using golive::destination_state::Live;
using golive::destination_state::Reconnecting;

class GoLiveNetworkFaults : public testing::GoLiveLoopTest {
 protected:
  // A receiver on the far host.
  gt::Peer far_receiver(const gt::NetLab& lab, std::uint16_t port, const std::string& key, const char* file) {
    return testing::rtmp_receiver(port, key, dir_.path() / file, lab.far_address(),
                                  [&](std::vector<std::string> argv) { return lab.in_far(std::move(argv)); });
  }
  long video_frames(const char* file) { return gt::ffprobe(dir_.path() / file).frames("video"); }
  bool frames_reach(const char* file, long n, std::chrono::milliseconds limit = 30s) {
    return wait_until([&] { return video_frames(file) >= n; }, limit);
  }
  // The Studio streams: its encoders are the test's, playing `clip` into each encode it opens.
  void studio_streams(const std::shared_ptr<testing::EncodeGroupHost>& host) {
    start_golive();
    auto opened = run(open_planned_encode_groups(*engine_, host));
    ASSERT_TRUE(opened && *opened);
    run(restart_golive_reconcile(engine_));
  }
};

TEST_F(GoLiveNetworkFaults, AMainServerCutOffByAPartitionHandsOverToItsBackupAndTakesBackWhenMended) {
  auto lab = gt::NetLab::open(gt::NetLab::Link::Veth);
  if (!lab) GTEST_SKIP() << "No far host for this test: " << lab.error() << ".";
  const auto main_port = gt::free_port();
  const auto spare_port = gt::free_port();
  golive::Advanced advanced = golive::advanced_default();
  advanced.per["main"] = golive::DestAdvanced{.first_retry_s = 1, .max_retry_s = 2, .backup = "spare"};
  configure({testing::rtmp_destination("main", main_port, lab->far_address()),
             testing::rtmp_destination("spare", spare_port)},
            advanced);
  set_key("main", "key-main");
  set_key("spare", "key-spare");
  auto main_rx = far_receiver(*lab, main_port, "key-main", "main1.flv");
  auto spare_rx = testing::rtmp_receiver(spare_port, "key-spare", dir_.path() / "spare.flv");
  const IngestUrl ingest = start_golive();
  auto obs = testing::test_publisher(ingest.address, ingest.key);
  ASSERT_TRUE(wait_for<Live>("main"));
  ASSERT_TRUE(frames_reach("main1.flv", 30)) << "the far server receives the stream";
  EXPECT_FALSE(status("spare")) << "the backup waits while its primary sends";

  base::testing::LogCapture logs;
  ASSERT_TRUE(lab->cut());
  // The stalled send is noticed, then the primary has to stay down for the hand-over's hold.
  ASSERT_TRUE(wait_for<Live>("spare", 120s));
  EXPECT_TRUE(logs.contains("Go live: a destination can't send, its backup takes over dest=main"));
  EXPECT_FALSE(status("main") && testing::is<Live>(*status("main")));
  ASSERT_TRUE(frames_reach("spare.flv", 30)) << "frames arrive at the backup";
  const long at_backup = video_frames("spare.flv");
  EXPECT_TRUE(frames_reach("spare.flv", at_backup + 60)) << "and keep arriving";

  // The link comes back; the far server takes a new publisher, the primary gets
  // live again and, held there, sends the backup home.
  ASSERT_TRUE(lab->mend());
  main_rx.signal(SIGKILL);
  (void)main_rx.wait_exit(5s);
  auto main_again = far_receiver(*lab, main_port, "key-main", "main2.flv");
  ASSERT_TRUE(wait_for<Live>("main", 60s));
  ASSERT_TRUE(wait_until([&] { return !status("spare"); }, 60s)) << "the backup stops";
  EXPECT_TRUE(logs.contains("Go live: a destination is back, its backup stops dest=main"));
  EXPECT_EQ(spare_rx.wait_exit(10s), 0) << "the backup's server saw its stream end";
  EXPECT_GE(gt::ffprobe(dir_.path() / "spare.flv").frames("video"), at_backup + 60);
  EXPECT_LE(gt::longest_video_step_ms(dir_.path() / "spare.flv"), 500) << "the backup lost nothing on its way";

  obs.interrupt();
  ASSERT_TRUE(none_running());
  EXPECT_EQ(main_again.wait_exit(10s), 0);
  EXPECT_GE(gt::ffprobe(dir_.path() / "main2.flv").frames("video"), 30) << "the primary carried the stream again";
}

TEST_F(GoLiveNetworkFaults, AServerKilledMidStreamIsRetriedWithGrowingJitteredWaitsAndTheOtherMissesNothing) {
  auto lab = gt::NetLab::open(gt::NetLab::Link::Veth);
  if (!lab) GTEST_SKIP() << "No far host for this test: " << lab.error() << ".";
  const auto far_port = gt::free_port();
  const auto near_port = gt::free_port();
  golive::Advanced advanced = golive::advanced_default();
  advanced.per["far"] = golive::DestAdvanced{.first_retry_s = 1, .max_retry_s = 4};
  configure(
      {testing::rtmp_destination("far", far_port, lab->far_address()), testing::rtmp_destination("near", near_port)},
      advanced);
  set_key("far", "key-far");
  set_key("near", "key-near");
  base::testing::LogCapture logs;
  auto far_rx = far_receiver(*lab, far_port, "key-far", "far.flv");
  auto near_rx = testing::rtmp_receiver(near_port, "key-near", dir_.path() / "near.flv");
  const IngestUrl ingest = start_golive();
  auto obs = testing::test_publisher(ingest.address, ingest.key);
  ASSERT_TRUE(wait_for<Live>("far"));
  ASSERT_TRUE(wait_for<Live>("near"));
  ASSERT_TRUE(frames_reach("far.flv", 30));

  far_rx.signal(SIGKILL);
  // Each retry's wait as the status shows it, once per retry.
  std::vector<std::uint64_t> waits;
  std::optional<Reconnecting> last;
  int near_not_live = 0;
  const auto at_cap = [&] { return std::count_if(waits.begin(), waits.end(), [](auto w) { return w >= 3200; }); };
  ASSERT_TRUE(wait_until(
      [&] {
        const auto s = status("far");
        const auto* retry = s ? std::get_if<Reconnecting>(&s->state) : nullptr;
        if (retry && (!last || *retry != *last)) waits.push_back(retry->retry_in_ms);
        if (retry) last = *retry;
        const auto n = status("near");
        near_not_live += n && testing::is<Live>(*n) ? 0 : 1;
        return at_cap() >= 2;
      },
      90s))
      << waits.size() << " retries seen";
  EXPECT_EQ(near_not_live, 0) << "the other destination stayed live throughout";
  ASSERT_GE(waits.size(), 4u);
  EXPECT_LE(waits.front(), 1200u) << "the first wait is the first retry's, give or take its jitter";
  EXPECT_GE(*std::max_element(waits.begin(), waits.end()), 2 * waits.front()) << "the waits grow";
  for (auto w : waits) EXPECT_LE(w, 4800u) << "no wait beyond the cap and its jitter";
  std::vector<std::uint64_t> capped;
  std::copy_if(waits.begin(), waits.end(), std::back_inserter(capped), [](auto w) { return w >= 3200; });
  EXPECT_NE(capped[0], capped[1]) << "waits at the cap are spread by their jitter";

  // Switched off by the user while it waits to retry: its task ends, the other goes on.
  auto config = golive_config_clone(engine_->golive());
  for (auto& d : config.destinations) d.enabled = d.id != "far";
  set_golive_config(engine_->golive(), config);
  run(restart_golive_reconcile(engine_));
  EXPECT_TRUE(wait_until([&] { return !status("far"); }, 10s)) << "no more retries once it is off";
  EXPECT_TRUE(status("near") && testing::is<Live>(*status("near")));
  const long near_so_far = video_frames("near.flv");
  EXPECT_TRUE(frames_reach("near.flv", near_so_far + 30));

  obs.interrupt();
  ASSERT_TRUE(none_running());
  EXPECT_EQ(near_rx.wait_exit(10s), 0);
  EXPECT_LE(gt::longest_video_step_ms(dir_.path() / "near.flv"), 500) << "no frames lost at the other receiver";
  EXPECT_TRUE(logs.contains("golive: destination failed, retrying dest=far"));
  EXPECT_FALSE(logs.contains("key-far")) << "a stream key is never logged, not even in a retry";
  EXPECT_FALSE(logs.contains("key-near"));
}

// The Studio streams (its encoders are the test's, playing a clip into each
// encode the Studio opens); one server sits behind a slow link, the other keeps
// up on loopback: the slow one moves to the lighter stream, the other stays.
TEST_F(GoLiveNetworkFaults, ASlowRouteTakesTheLighterStreamWhileTheOtherKeepsTheFullOne) {
  auto lab = gt::NetLab::open(gt::NetLab::Link::Filtered);
  if (!lab) GTEST_SKIP() << "No filtered link for this test: " << lab.error() << ".";
  const auto clip = gt::read_flv_tags(gt::make_test_clip({.seconds = 2}));
  ASSERT_FALSE(clip.empty());
  const auto slow_port = gt::free_port();
  const auto fast_port = gt::free_port();
  configure(
      {testing::rtmp_destination("slow", slow_port, lab->far_address()), testing::rtmp_destination("fast", fast_port)});
  set_key("slow", "key-slow");
  set_key("fast", "key-fast");
  auto slow_rx = far_receiver(*lab, slow_port, "key-slow", "slow1.flv");
  auto fast_rx = testing::rtmp_receiver(fast_port, "key-fast", dir_.path() / "fast.flv");
  auto host = std::make_shared<testing::EncodeGroupHost>();
  host->main_running = true;
  set_studio_host(*engine_, host);
  testing::EncodeGroupFeeder encoders(
      host, clip, golive::StreamMetadata{.width = 640, .height = 360, .video_codec_id = 7, .frame_rate = 30});
  studio_streams(host);
  ASSERT_TRUE(wait_for<Live>("slow"));
  ASSERT_TRUE(wait_for<Live>("fast"));
  const auto group = [&](const std::string& id) {
    return engine_->golive().running.read([&](const auto& r) {
      auto it = r.find(id);
      return it == r.end() ? std::string() : it->second.group;
    });
  };
  EXPECT_EQ(group("slow"), std::string(kMainHub));

  base::testing::LogCapture logs;
  auto main_hub = get_or_create_hub(engine_->golive(), std::string(kMainHub), false);
  ASSERT_TRUE(wait_until([&] { return golive::hub_stream_stats(*main_hub).kbps > 0; }));
  const long stream_bytes = static_cast<long>(golive::hub_stream_stats(*main_hub).kbps) * 1000 / 8;
  // A tenth of the stream: over a link that carries a third, the socket's buffer
  // still takes the odd second at the full rate, and one such second starts the
  // run of slow ticks again.
  ASSERT_TRUE(lab->set_bandwidth(stream_bytes / 10));
  ASSERT_TRUE(wait_until([&] { return group("slow") == "light"; }, 90s)) << "on " << group("slow");
  EXPECT_TRUE(logs.contains("Go live: a slow route takes the lighter stream dest=slow"));
  EXPECT_FALSE(logs.contains("dest=fast")) << "the route that keeps up is left alone";
  EXPECT_EQ(group("fast"), std::string(kMainHub));
  EXPECT_TRUE(status("fast") && testing::is<Live>(*status("fast")));
  const auto groups = host->opened();
  const auto main_group = std::ranges::find(groups, std::string(kMainHub), &golive::EncodeGroup::name);
  const auto light_group = std::ranges::find(groups, std::string("light"), &golive::EncodeGroup::name);
  ASSERT_NE(light_group, groups.end()) << "the Studio was asked for the lighter encode";
  ASSERT_NE(main_group, groups.end());
  EXPECT_LT(light_group->quality.width, main_group->quality.width);
  EXPECT_LT(light_group->quality.kbps, main_group->quality.kbps);

  // Its server takes the new stream: the lighter stream's frames arrive there.
  slow_rx.stop();
  slow_rx = far_receiver(*lab, slow_port, "key-slow", "slow2.flv");
  ASSERT_TRUE(lab->set_bandwidth(0));
  EXPECT_TRUE(wait_for<Live>("slow", 60s));
  EXPECT_TRUE(frames_reach("slow2.flv", 30));
  EXPECT_EQ(group("slow"), "light") << "held there for the tracker's first hold";
}

// Both destinations share one constrained link, as an upload would: protection
// pauses one so that the other can go on, and brings it back once the limit is
// lifted.
TEST_F(GoLiveNetworkFaults, UploadProtectionPausesOneOnAConstrainedLinkAndBringsItBackWhenTheLimitIsLifted) {
  auto lab = gt::NetLab::open(gt::NetLab::Link::Filtered);
  if (!lab) GTEST_SKIP() << "No filtered link for this test: " << lab.error() << ".";
  const auto port_a = gt::free_port();
  const auto port_b = gt::free_port();
  golive::Advanced advanced = golive::advanced_default();
  advanced.rules = golive::Rules{.slow_pct = 70, .trouble_s = 2, .calm_s = 2, .first_pause_s = 4, .max_pause_s = 8};
  configure({testing::rtmp_destination("a", port_a, lab->far_address()),
             testing::rtmp_destination("b", port_b, lab->far_address())},
            advanced, true);
  set_key("a", "key-a");
  set_key("b", "key-b");
  auto rx_a = far_receiver(*lab, port_a, "key-a", "a.flv");
  auto rx_b = far_receiver(*lab, port_b, "key-b", "b.flv");
  const IngestUrl ingest = start_golive();
  auto obs = testing::test_publisher(ingest.address, ingest.key);
  ASSERT_TRUE(wait_for<Live>("a"));
  ASSERT_TRUE(wait_for<Live>("b"));
  auto main_hub = get_or_create_hub(engine_->golive(), std::string(kMainHub), false);
  ASSERT_TRUE(wait_until([&] { return golive::hub_stream_stats(*main_hub).kbps > 0; }));
  const auto paused = [&] { return engine_->golive().paused.read([](const auto& p) { return p.contains("b"); }); };
  EXPECT_FALSE(paused()) << "a link that carries both needs no protection";

  // A quarter of one stream's worth, in bytes a second, each way.
  base::testing::LogCapture logs;
  const long stream_bytes = static_cast<long>(golive::hub_stream_stats(*main_hub).kbps) * 1000 / 8;
  ASSERT_TRUE(lab->set_bandwidth(stream_bytes / 4));
  ASSERT_TRUE(wait_until(paused, 60s)) << "the last destination is paused for the others";
  EXPECT_TRUE(logs.contains("Go live: upload protection paused a destination dest=b kept=Receiver a"));
  EXPECT_TRUE(status("a")) << "the other goes on";
  EXPECT_FALSE(status("b") && testing::is<Live>(*status("b")));
  // Its server gives up on the stalled stream and takes a new one.
  rx_b.stop();
  rx_b = far_receiver(*lab, port_b, "key-b", "b2.flv");

  ASSERT_TRUE(lab->set_bandwidth(0));
  // A quarter of a stream holds up the kept one too: when it stalled meanwhile,
  // a new server takes it, and protection has it to measure again.
  bool a_again = false;
  const auto back = [&] {
    if (const auto a = status("a"); !a_again && a && !testing::is<Live>(*a)) {
      rx_a.stop();
      rx_a = far_receiver(*lab, port_a, "key-a", "a2.flv");
      a_again = true;
    }
    return !paused();
  };
  ASSERT_TRUE(wait_until(back, 60s)) << "back once the limit is lifted";
  EXPECT_TRUE(logs.contains("Go live: upload protection brought a destination back dest=b"));
  EXPECT_TRUE(wait_for<Live>("b", 60s));
  EXPECT_TRUE(frames_reach("b2.flv", 30)) << "its frames arrive again";
  obs.interrupt();
  ASSERT_TRUE(none_running());
}

// The Studio streams into a show while a partition keeps every server from it:
// each destination retries as often as the Studio's reconnect settings allow,
// gives up, is announced, and then the Studio's stream is switched off and the
// show ends with the first one's reason.
TEST_F(GoLiveNetworkFaults, EveryServerCutOffFailsByItsRetriesAndTheStudioStreamAndShowEnd) {
  auto lab = gt::NetLab::open(gt::NetLab::Link::Veth);
  if (!lab) GTEST_SKIP() << "No far host for this test: " << lab.error() << ".";
  const auto clip = gt::read_flv_tags(gt::make_test_clip({.seconds = 2}));
  ASSERT_FALSE(clip.empty());
  const auto port_a = gt::free_port();
  const auto port_b = gt::free_port();
  configure({testing::rtmp_destination("a", port_a, lab->far_address()),
             testing::rtmp_destination("b", port_b, lab->far_address())});
  set_key("a", "key-a");
  set_key("b", "key-b");
  // The servers listen, but nothing gets through to them.
  auto rx_a = far_receiver(*lab, port_a, "key-a", "a.flv");
  auto rx_b = far_receiver(*lab, port_b, "key-b", "b.flv");
  ASSERT_TRUE(lab->cut());
  auto host = std::make_shared<testing::EncodeGroupHost>();
  host->settings_answer.reconnect_every_s = 1;
  host->settings_answer.reconnect_tries = 3;
  set_studio_host(*engine_, host);
  engine_->show().with([](ShowState& s) {
    s.stage = core::ShowStage::Live;
    s.session = core::ShowSession{.id = "show", .phase = core::SessionPhase::Live, .started_at = 1};
  });
  testing::EncodeGroupFeeder encoders(
      host, clip, golive::StreamMetadata{.width = 640, .height = 360, .video_codec_id = 7, .frame_rate = 30});
  auto frames = engine_->bus().subscribe_live();
  base::testing::LogCapture logs;
  studio_streams(host);

  // Three tries of 10 s each against a silent server, a second or two apart; then
  // the next tick stops the Studio and publishes the ended show.
  std::vector<json::Value> alerts;
  bool show_ended = false;
  ASSERT_TRUE(wait_until(
      [&] {
        for (const auto& text : drain(frames)) {
          auto frame = json::parse_value(text);
          if (!frame) continue;
          if ((*frame)["type"] == "live_alert") alerts.push_back((*frame)["data"]);
          if ((*frame)["type"] == "show" && text.find("\"phase\":\"ended\"") != std::string::npos) show_ended = true;
        }
        return show_ended;
      },
      120s))
      << "the ended show is published";
  EXPECT_EQ(host->stops(), 1) << "the Studio's stream is switched off";
  EXPECT_TRUE(none_running()) << "and with it the destinations' stream";
  const std::string reason = lab->far_address() + " took too long to answer.";
  // Each one's failed state as the rule saw it: the Studio's stop has ended their tasks since.
  const auto failed = engine_->golive().failures.get();
  for (const char* id : {"a", "b"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(failed.contains(id));
    EXPECT_EQ(std::get<Failed>(failed.at(id).state),
              (Failed{.reason = reason, .detail = std::nullopt, .attempts = 3, .refused = false}))
        << "as many tries as the Studio's reconnect settings give";
    const std::string dest = std::string(" dest=") + id;
    EXPECT_TRUE(logs.contains("golive: destination failed, retrying" + dest + " attempt=1 error=" + reason));
    EXPECT_TRUE(logs.contains("golive: destination failed, retrying" + dest + " attempt=2 error=" + reason));
    EXPECT_TRUE(logs.contains("golive: destination failed, giving up for this stream" + dest +
                              " attempts=3 refused=false on_backup=false error=" + reason));
  }
  EXPECT_TRUE(logs.contains("Go live: every enabled destination failed; stopping Studio stream reason=" + reason));
  EXPECT_FALSE(logs.contains("key-a")) << "a stream key is never logged";

  const auto show = engine_->show().with([](const ShowState& s) { return s; });
  EXPECT_EQ(show.stage, core::ShowStage::Idle);
  ASSERT_TRUE(show.session);
  EXPECT_EQ(show.session->phase, core::SessionPhase::Ended);
  ASSERT_FALSE(show.session->steps.empty());
  EXPECT_EQ(show.session->steps.back(), (core::ShowStep{"stream", "Go live", "failed", reason}));

  ASSERT_EQ(alerts.size(), 2u) << "one notice per failed destination";
  for (const auto& alert : alerts) {
    EXPECT_EQ(alert["level"], "error");
    EXPECT_EQ(alert["message"], reason);
    EXPECT_FALSE(alert.contains("detail"));
  }
}

// Two servers take the stream across the link; the destination list then loses
// one and gains another. The one left alone keeps its one connection: its
// server misses no frame across the change.
TEST_F(GoLiveNetworkFaults, AChangedDestinationListStartsTheAddedStopsTheRemovedAndTheKeptOneSeesNoGap) {
  auto lab = gt::NetLab::open(gt::NetLab::Link::Veth);
  if (!lab) GTEST_SKIP() << "No far host for this test: " << lab.error() << ".";
  const auto keep_port = gt::free_port();
  const auto gone_port = gt::free_port();
  const auto added_port = gt::free_port();
  configure({testing::rtmp_destination("keep", keep_port, lab->far_address()),
             testing::rtmp_destination("gone", gone_port, lab->far_address())});
  for (const char* id : {"keep", "gone", "added"}) set_key(id, std::string("key-") + id);
  auto keep_rx = far_receiver(*lab, keep_port, "key-keep", "keep.flv");
  auto gone_rx = far_receiver(*lab, gone_port, "key-gone", "gone.flv");
  auto added_rx = far_receiver(*lab, added_port, "key-added", "added.flv");
  const IngestUrl ingest = start_golive();
  auto obs = testing::test_publisher(ingest.address, ingest.key);
  ASSERT_TRUE(wait_for<Live>("keep"));
  ASSERT_TRUE(wait_for<Live>("gone"));
  ASSERT_TRUE(frames_reach("keep.flv", 30));
  ASSERT_TRUE(frames_reach("gone.flv", 30));

  auto config = golive_config_clone(engine_->golive());
  std::erase_if(config.destinations, [](const auto& d) { return d.id == "gone"; });
  config.destinations.push_back(testing::rtmp_destination("added", added_port, lab->far_address()));
  set_golive_config(engine_->golive(), config);
  run(restart_golive_reconcile(engine_));
  int keep_not_live = 0;
  ASSERT_TRUE(wait_until(
      [&] {
        const auto k = status("keep");
        keep_not_live += k && testing::is<Live>(*k) ? 0 : 1;
        const auto a = status("added");
        return !status("gone") && a && testing::is<Live>(*a);
      },
      60s));
  EXPECT_EQ(gone_rx.wait_exit(10s), 0) << "the removed one's server saw its stream end";
  ASSERT_TRUE(frames_reach("added.flv", 30)) << "the added one's server gets the stream";
  const long keep_so_far = video_frames("keep.flv");
  EXPECT_TRUE(frames_reach("keep.flv", keep_so_far + 30));
  EXPECT_EQ(keep_not_live, 0) << "the kept one stayed live throughout";
  EXPECT_EQ(keep_rx.wait_exit(0ms), -1) << "its server still has its first publisher";

  // The reconcile that started the first two had ended before the change's began.
  std::vector<std::pair<std::string, bool>> events;
  for (const auto& e : engine_->golive().golive_log.get()) events.emplace_back(e.id, e.on);
  std::ranges::sort(events);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{
                        {"added", true}, {"gone", false}, {"gone", true}, {"keep", true}}))
      << "one event per destination that went on or off: the kept one went on once";

  obs.interrupt();
  ASSERT_TRUE(none_running());
  EXPECT_EQ(keep_rx.wait_exit(10s), 0);
  EXPECT_GE(video_frames("keep.flv"), keep_so_far + 30);
  EXPECT_LE(gt::longest_video_step_ms(dir_.path() / "keep.flv"), 500) << "no frames lost across the change";
}

}  // namespace
}  // namespace corvalith::engine
