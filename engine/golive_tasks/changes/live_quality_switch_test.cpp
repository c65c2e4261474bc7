// A sending destination moved onto a new quality while the Studio streams:
// the Studio (scripted) opens the new encode into a real hub, a test encoder
// plays into it, and the destination reconnects to a real RTMP server
// (nginx) from the new hub without the stream stopping. Every failure leaves
// the old sender on air and retires the encode the switch opened.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/changes/destination_quality.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/hub_waiting.hpp"
#include "golive/testing/nginx_rtmp.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace gt = golive::testing;

const golive::DestinationQuality k720 = golive::CustomQuality{1280, 720, 30, 3000, std::nullopt};

// The headers of a clip into a hub whose stream the Studio began, as its encoder sends them first.
void send_headers(golive::MediaHub& hub, const std::vector<gt::FileTag>& tags) {
  gt::send_clip_headers(hub, tags,
                        golive::StreamMetadata{.width = 320, .height = 180, .video_codec_id = 7, .frame_rate = 30});
}

std::string code_of(const EngineError& e) {
  if (const auto* r = e.as<EngineError::Record>()) return r->record.code;
  if (e.is<EngineError::Conflict>()) return "conflict";
  return "";
}
std::string hint_of(const EngineError& e) {
  const auto* r = e.as<EngineError::Record>();
  return r && r->record.hint ? *r->record.hint : "";
}

template <class Ok>
bool wait_until(Ok ok, std::chrono::milliseconds limit = 15s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ok()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class LiveQualitySwitch : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    main_clip_ = gt::read_flv_tags(gt::make_test_clip({.seconds = 2}));
    small_clip_ = gt::read_flv_tags(gt::make_test_clip({.seconds = 2, .width = 320, .height = 180, .video_kbps = 300}));
    ASSERT_FALSE(main_clip_.empty());
    ASSERT_FALSE(small_clip_.empty());
    nginx_.emplace(dir_.path() / "nginx");
    ASSERT_TRUE(nginx_->up());
    golive::GoLiveConfig config = golive::go_live_config_default();
    golive::DestinationConfig a;
    a.id = "a";
    a.kind = golive::DestinationKind::Custom;
    a.name = "Relay";
    a.url = receiver_url();
    a.enabled = true;
    config.destinations = {a};
    ASSERT_TRUE(engine_->secrets().set("golive_dest_a", "key-a"));
    ASSERT_TRUE(run(save_golive_config(*engine_, config)));
    set_studio_host(*engine_, host_);

    // The Studio streams for go-live: its main encode plays into the main hub.
    auto opened = run(open_planned_encode_groups(*engine_, host_));
    ASSERT_TRUE(opened && *opened);
    main_ = get_or_create_hub(state(), std::string(kMainHub), false);
    send_headers(*main_, main_clip_);
    main_player_.emplace(main_, main_clip_, 0);
    run(restart_golive_reconcile(engine_));
    ASSERT_TRUE(wait_until([&] { return live("a"); })) << "the destination sends the main stream";
  }
  void TearDown() override {
    encoder_.reset();
    main_player_.reset();
    EXPECT_EQ(golive_shutdown(*engine_, 5s), 0u);
  }

  // Where the destination sends: the nginx relay, which records what it gets.
  virtual std::string receiver_url() { return "rtmp://127.0.0.1:" + std::to_string(nginx_->rtmp_port) + "/app"; }

  GoLiveState& state() { return engine_->golive(); }
  bool live(const std::string& id) {
    return state().running.update([&](auto& running) {
      auto it = running.find(id);
      return it != running.end() &&
             std::holds_alternative<golive::destination_state::Live>(it->second.status.get().state);
    });
  }
  std::optional<std::string> group_of(const std::string& id) {
    return state().running.read([&](const auto& running) -> std::optional<std::string> {
      auto it = running.find(id);
      if (it == running.end()) return std::nullopt;
      return it->second.group;
    });
  }
  std::uint64_t since(const std::string& id) {
    return state().running.update([&](auto& running) { return running.at(id).status.get().since_ms; });
  }
  golive::DestinationQuality saved_quality() { return golive_config_clone(state()).destinations.at(0).quality; }
  EngineResult<golive::GoLiveConfig> switch_to(golive::DestinationQuality q) {
    return async::block_on(runtime_.executor(), switch_destination_quality(*engine_, "a", q, golive::kLightNotGiven))
        .value();
  }
  // The test's encoder for the next group the Studio opens: it plays the small clip into its hub.
  void encode_next_group() {
    const std::size_t before = host_->opened().size();
    feeder_ = std::jthread([this, before](std::stop_token stop) {
      while (!stop.stop_requested() && host_->hubs().size() <= before) std::this_thread::sleep_for(5ms);
      if (stop.stop_requested()) return;
      auto hub = host_->hubs().at(before);
      send_headers(*hub, small_clip_);
      encoder_.emplace(hub, small_clip_, 0);
    });
  }
  std::string recorded_width() {
    const auto probe = gt::ffprobe(nginx_->recording("key-a"));
    const auto* video = probe.stream("video");
    return video ? std::to_string(video->value("width", 0)) : "";
  }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
  std::vector<gt::FileTag> main_clip_;
  std::vector<gt::FileTag> small_clip_;
  std::optional<gt::Nginx> nginx_;
  std::shared_ptr<golive::MediaHub> main_;
  std::optional<gt::ClipPlayer> main_player_;
  std::optional<gt::ClipPlayer> encoder_;
  std::jthread feeder_;
};

TEST_F(LiveQualitySwitch, MovesTheSendingDestinationOntoItsNewEncodeAndBack) {
  encode_next_group();
  auto switched = switch_to(k720);
  ASSERT_TRUE(switched) << to_text(switched.error());
  EXPECT_EQ(saved_quality(), k720);
  ASSERT_EQ(host_->opened().size(), 2U) << "the main encode and the new one";
  const std::string key = host_->opened().at(1).name;
  EXPECT_EQ(host_->opened().at(1).quality.width, 1280U);
  EXPECT_EQ(group_of("a"), key);
  EXPECT_TRUE(host_->closed().empty()) << "the main encode runs on";
  EXPECT_TRUE(hub_is_live(*main_));
  EXPECT_TRUE(state().quality_switches.get().empty());
  EXPECT_TRUE(wait_until([&] { return live("a") && recorded_width() == "320"; }))
      << "the server gets the new encode's picture: " << recorded_width();
  const auto moved_since = since("a");
  run(restart_golive_reconcile(engine_));
  EXPECT_EQ(group_of("a"), key) << "the reconcile keeps what the switch committed";
  EXPECT_EQ(since("a"), moved_since);
  EXPECT_TRUE(host_->closed().empty());

  // Back to the main stream's quality: "main" runs already, so nothing opens,
  // and the encode nobody reads any more closes.
  auto back = switch_to(golive::SameAsMain{});
  ASSERT_TRUE(back) << to_text(back.error());
  EXPECT_EQ(host_->opened().size(), 2U);
  EXPECT_EQ(group_of("a"), std::string(kMainHub));
  EXPECT_EQ(host_->closed(), std::vector<std::string>{key});
  EXPECT_FALSE(live_group_names(state()).contains(key));
  EXPECT_TRUE(wait_until([&] { return live("a") && recorded_width() == "640"; })) << recorded_width();
}

// The destination asks for the lighter stream: the plan now feeds it from "light".
void ask_for_lighter_stream(GoLiveState& state) {
  auto config = golive_config_clone(state);
  config.destinations.at(0).light = true;
  set_golive_config(state, config);
}
void set_enabled(GoLiveState& state, bool on) {
  auto config = golive_config_clone(state);
  config.destinations.at(0).enabled = on;
  set_golive_config(state, config);
}

// While a switch moves the destination, a reconcile (here one for a change
// that would move it too) neither stops nor restarts it, nor starts it in the
// switch's place; only a destination no longer wanted at all stops.
TEST_F(LiveQualitySwitch, AReconcileLeavesADestinationInTheMiddleOfItsSwitchToTheSwitch) {
  QualitySwitchRegistration registration(state(), "a");
  ASSERT_TRUE(registration.enter(QualitySwitch{new_signal_cell(), new_signal_cell(), false}));
  mark_quality_switching(state(), "a");
  ask_for_lighter_stream(state());
  const SignalCell old_stop = state().running.read([](const auto& running) { return running.at("a").stop; });
  run(restart_golive_reconcile(engine_));
  EXPECT_EQ(group_of("a"), std::string(kMainHub));
  EXPECT_FALSE(old_stop.get()) << "the sender on air was neither stopped nor restarted";

  set_enabled(state(), false);
  run(restart_golive_reconcile(engine_));
  EXPECT_EQ(group_of("a"), std::nullopt) << "switched off, it stops even in the middle of its switch";
  EXPECT_TRUE(old_stop.get());

  set_enabled(state(), true);
  run(restart_golive_reconcile(engine_));
  EXPECT_EQ(group_of("a"), std::nullopt) << "the reconcile doesn't start it in the switch's place";

  registration.release();
  run(restart_golive_reconcile(engine_));
  EXPECT_EQ(group_of("a"), std::string(kLightHub)) << "once the switch is gone the destination starts again";
}

// Without a switch the same change restarts the destination on the lighter
// stream's encode; it was running before and after, so no event is written.
TEST_F(LiveQualitySwitch, ADestinationWhoseFeedingGroupChangesIsRestartedOnTheNewOne) {
  ask_for_lighter_stream(state());
  const SignalCell old_stop = state().running.read([](const auto& running) { return running.at("a").stop; });
  const auto events = state().golive_log.get().size();
  run(restart_golive_reconcile(engine_));
  EXPECT_TRUE(old_stop.get()) << "the sender on the main encode stopped";
  EXPECT_EQ(group_of("a"), std::string(kLightHub));
  EXPECT_TRUE(state().running.read([](const auto& running) { return running.at("a").light; }));
  EXPECT_TRUE(live_group_names(state()).contains(std::string(kLightHub)));
  EXPECT_EQ(state().golive_log.get().size(), events);
}

// The pictures a receiver got, one list for each publishing connection.
struct ReceivedPictures {
  std::mutex mutex;
  std::vector<std::vector<golive::Bytes>> streams{{}};
  std::size_t count() {
    std::lock_guard lock(mutex);
    return streams.size();
  }
  // The first picture of connection `n`, once it came.
  std::optional<golive::Bytes> first_of(std::size_t n) {
    std::lock_guard lock(mutex);
    if (n >= streams.size() || streams[n].empty()) return std::nullopt;
    return streams[n].front();
  }
};

async::Task<void> record_pictures(golive::HubSubscription sub, std::shared_ptr<ReceivedPictures> into) {
  for (;;) {
    auto next = gt::next_hub_message(sub);
    const auto got = co_await std::move(next);
    if (!got) co_return;
    std::lock_guard lock(into->mutex);
    if (std::holds_alternative<golive::hub_message::End>(*got)) into->streams.emplace_back();
    const auto* v = std::get_if<golive::hub_message::Video>(&*got);
    // AVC pictures only, not the sequence header.
    if (v && v->tag && v->tag->size() > 1 && (*v->tag)[1] == 1) into->streams.back().push_back(*v->tag);
  }
}

std::vector<golive::Bytes> pictures_of(const std::vector<gt::FileTag>& clip) {
  std::vector<golive::Bytes> out;
  for (const auto& t : clip) {
    if (t.type == 9 && !gt::is_sequence_header(t)) out.push_back(t.body);
  }
  return out;
}

// The destination sends to a local ingest whose hub shows which pictures came.
class LiveQualitySwitchAtReceiver : public LiveQualitySwitch {
 protected:
  void SetUp() override {
    auto server = golive::bind_ingest_server(runtime_.executor(), 0, "key-a", received_hub_);
    ASSERT_TRUE(server);
    url_ = golive::ingest_rtmp_url(server->listener);
    async::spawn(runtime_.executor(), "receiver",
                 golive::ingest_accept_loop(std::move(*server), receiver_stop_.subscribe()));
    async::spawn(runtime_.executor(), "received pictures",
                 record_pictures(golive::subscribe_hub(*received_hub_), received_));
    LiveQualitySwitch::SetUp();
  }
  void TearDown() override {
    LiveQualitySwitch::TearDown();
    receiver_stop_.send(true);
  }
  std::string receiver_url() override { return url_; }

  // The first picture of the connection after `before`, once it came.
  std::optional<golive::Bytes> first_picture_after(std::size_t before) {
    std::optional<golive::Bytes> first;
    (void)wait_until([&] { return (first = received_->first_of(before)).has_value(); });
    return first;
  }

  std::shared_ptr<golive::MediaHub> received_hub_ = golive::new_media_hub();
  std::shared_ptr<ReceivedPictures> received_ = std::make_shared<ReceivedPictures>();
  async::WatchSender<bool> receiver_stop_ = async::watch(false).first;
  std::string url_;
};

// The new sender's first picture is the key frame the switch waited for, not
// the next one a key-frame interval later.
TEST_F(LiveQualitySwitchAtReceiver, TheMovedDestinationStartsAtTheKeyFrameTheSwitchWaitedFor) {
  // Onto a new encode: it waits for that encode's first picture.
  encode_next_group();
  const std::size_t on_main = received_->count();
  auto switched = switch_to(k720);
  ASSERT_TRUE(switched) << to_text(switched.error());
  const auto first_new = first_picture_after(on_main);
  ASSERT_TRUE(first_new) << "the receiver got the new encode";
  EXPECT_TRUE(*first_new == pictures_of(small_clip_).front()) << "it starts at the new encode's first key frame";

  // Back onto "main", which runs: it waits for the next key frame of main,
  // which came before the switch returned.
  const auto main_pictures = pictures_of(main_clip_);
  const long pushed_before = main_player_->video_frames.load();
  const std::size_t on_new = received_->count();
  auto back = switch_to(golive::SameAsMain{});
  const long pushed_after = main_player_->video_frames.load();
  ASSERT_TRUE(back) << to_text(back.error());
  const auto first_back = first_picture_after(on_new);
  ASSERT_TRUE(first_back) << "the receiver got main again";
  EXPECT_EQ((*first_back)[0] >> 4, 1) << "a key frame";
  bool pushed_during_switch = false;
  for (long i = pushed_before; i < pushed_after; ++i) {
    pushed_during_switch |= *first_back == main_pictures[static_cast<std::size_t>(i) % main_pictures.size()];
  }
  EXPECT_TRUE(pushed_during_switch) << "main's key frame of the switch, not a later one";
}

TEST_F(LiveQualitySwitch, AFailedSwitchLeavesTheOldSenderOnAirAndRetiresItsEncode) {
  struct Case {
    const char* name;
    std::optional<studio::HostResult<json::Value>> answer;  // none: opens
    bool stop_midway;
    std::string code, message, hint;
    bool retired;  // the switch opened a group, which it retires
  };
  const Case cases[] = {
      {"no key frame in time", std::nullopt, false, "golive_switch_timeout",
       "The new encode didn't emit a keyframe in time, so your existing destination stream stayed live.",
       "Try again or check encoder load.", true},
      {"the stream is stopped while it waits", std::nullopt, true, "golive_switch_cancelled",
       "The stream stopped before the quality switch completed.",
       "The previous stream stayed live until the stop requested.", true},
      {"the host can't open a second encode", json::Value(false), false, "golive_needs_new_encode",
       "This host doesn't support live multi-encode switching.",
       "Stop and start the stream again to apply this quality.", false},
  };
  state().keyframe_wait_limit = 1500ms;
  const auto on_air_since = since("a");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_->set_answer_for([&](const golive::EncodeGroup& g) -> std::optional<studio::HostResult<json::Value>> {
      if (g.name == kMainHub) return std::nullopt;
      return c.answer;
    });
    const std::size_t opens = host_->opened().size();
    const std::size_t switch_closes = host_->switch_closed().size();
    std::optional<EngineResult<golive::GoLiveConfig>> second;
    std::jthread midway([&] {
      if (!c.retired) return;
      if (!wait_until([&] { return switching_destinations(state()).contains("a"); }, 3s)) return;
      // Another request for the destination while its switch waits is refused at once.
      second = async::block_on(runtime_.executor(),
                               switch_destination_quality(*engine_, "a", golive::SameAsMain{}, golive::kLightNotGiven))
                   .value();
      if (c.stop_midway) stop_quality_switches(state());
    });
    auto switched = switch_to(k720);
    midway.join();
    ASSERT_FALSE(switched);
    EXPECT_EQ(code_of(switched.error()), c.code);
    EXPECT_EQ(to_text(switched.error()), c.message);
    EXPECT_EQ(hint_of(switched.error()), c.hint);
    if (c.retired) {
      ASSERT_TRUE(second);
      EXPECT_EQ(code_of(second->error()), "conflict");
      EXPECT_EQ(to_text(second->error()), "A quality switch is already in progress for this destination.");
    }

    EXPECT_EQ(host_->opened().size(), opens + 1);
    const std::string key = host_->opened().back().name;
    EXPECT_EQ(host_->switch_closed().size(), switch_closes + (c.retired ? 1 : 0));
    EXPECT_EQ(live_group_names(state()), std::set<std::string>{std::string(kMainHub)});
    EXPECT_FALSE(state().hubs.read([&](const auto& hubs) { return hubs.contains(key); }));
    EXPECT_EQ(saved_quality(), golive::DestinationQuality(golive::SameAsMain{}));
    EXPECT_TRUE(state().quality_switches.get().empty());
    EXPECT_EQ(group_of("a"), std::string(kMainHub));
    EXPECT_TRUE(live("a"));
    EXPECT_EQ(since("a"), on_air_since) << "the sender that was on air never stopped";
  }
  // The engine may still open groups on its own threads: none may read the cases
  // once they are gone.
  host_->set_answer_for(nullptr);
}

TEST_F(LiveQualitySwitch, RemovingTheDestinationCancelsItsSwitchInsteadOfWaitingBehindIt) {
  state().keyframe_wait_limit = 10s;  // the test's encoder never sends: only the cancel ends the wait
  std::optional<EngineResult<void>> removed;
  std::jthread remover([&] {
    if (!wait_until([&] { return switching_destinations(state()).contains("a"); }, 3s)) return;
    removed = async::block_on(runtime_.executor(), remove_destination(*engine_, "a")).value();
  });
  const auto began = std::chrono::steady_clock::now();
  auto switched = switch_to(k720);
  remover.join();
  ASSERT_FALSE(switched);
  EXPECT_EQ(code_of(switched.error()), "golive_switch_cancelled");
  EXPECT_EQ(to_text(switched.error()), "The stream stopped before the quality switch completed.");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
  ASSERT_TRUE(removed);
  EXPECT_TRUE(*removed);
  EXPECT_TRUE(golive_config_clone(state()).destinations.empty());
  EXPECT_EQ(host_->switch_closed().size(), 1U) << "the switch's encode is retired";
  EXPECT_EQ(live_group_names(state()), std::set<std::string>{std::string(kMainHub)});
}

}  // namespace
}  // namespace corvalith::engine
