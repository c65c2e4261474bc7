// The slow-route rule: a running destination that stays slow while another
// keeps up moves to the lighter stream once this computer's encode budget has
// room for it (else it is kept where it is and forgotten by the tracker);
// destinations that can't take the lighter stream are never sampled.
#include "engine/golive_tasks/reach/lighter_route_rule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "base/time.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/testing/flv_samples.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using golive::DestinationCanvas;
using golive::DestinationConfig;
using golive::DestinationKind;

// Sets up five destinations that are all live and running, of which only "slow" and "fast" may be
// sampled. The other three report the same poor rate as "slow", so it is the rule's filters, not
// their speed, that must keep them from moving.
class LighterRoutes : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host_->main_running = true;
    set_studio_host(*engine_, host_);
    // Without a session the lighter stream goes into the local ingest.
    engine_->golive().ingest_address.set("rtmp://127.0.0.1:1935/live");
    // The lighter stream's key is built from this one: "sk" here comes back as "skl" in the
    // expected light start.
    ASSERT_TRUE(engine_->secrets().set(kIngestKeyEntry, "sk"));
    golive::GoLiveConfig config;
    auto rtmp = [](std::string id) {
      return DestinationConfig{
          .id = std::move(id), .kind = DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live", .enabled = true};
    };
    // "eb" drops out as enhanced Twitch and "tall" by its vertical canvas; "srt" stands for an
    // address that isn't RTMP.
    config.destinations = {rtmp("slow"),
                           rtmp("fast"),
                           {.id = "eb", .kind = DestinationKind::Twitch, .enabled = true, .enhanced = true},
                           {.id = "srt", .kind = DestinationKind::Custom, .url = "srt://127.0.0.1:1", .enabled = true},
                           {.id = "tall",
                            .kind = DestinationKind::Custom,
                            .url = "rtmp://127.0.0.1:1/live",
                            .enabled = true,
                            .canvas = DestinationCanvas::Vertical}};
    set_golive_config(engine_->golive(), config);
    // About 3,000 kbit/s comes into the main hub.
    auto hub = get_or_create_hub(engine_->golive(), "main", false);
    golive::hub_begin_stream(*hub);
    // Each tag holds 37,500 bytes, or 300,000 bits, and one comes every 100 ms, which makes 3,000
    // kbit/s. The 22 tags span 2.1 s of stream time.
    for (std::uint32_t ts = 0; ts <= 2100; ts += 100) {
      golive::hub_push_video_tag(
          *hub, ts, golive::share_bytes(golive::testing::avc_frame(false, 0, {golive::Bytes(37500, 0x41)})));
    }
    // Puts the start ten seconds back, so each sample reports about 10,000 ms of live time.
    const std::uint64_t since = static_cast<std::uint64_t>(base::now_unix_ms()) - 10000;
    // Against the hub's 3,000 kbit/s, 100 is about 3 percent and 3,000 is full speed. "fast" is
    // the destination that keeps up, which the rule needs to blame the route of "slow".
    for (const auto& [id, kbps] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"slow", 100}, {"fast", 3000}, {"eb", 100}, {"srt", 100}, {"tall", 100}}) {
      auto [tx, rx] = golive::new_destination_status();
      golive::DestinationStatus status;
      status.state = golive::destination_state::Live{};
      status.since_ms = since;
      status.kbps = kbps;
      tx.send(status);
      // The sending ends are kept for the whole test, so the receivers in `running` don't lose
      // their writer when this loop ends.
      writers_.push_back(std::move(tx));
      engine_->golive().running.update([&](auto& running) {
        running.emplace(id, RunningDestination{id == "tall" ? "vertical" : "main", new_signal_cell(), rx,
                                               new_signal_cell(), std::nullopt, false});
      });
    }
  }
  // Asks the tracker, not the running entry, so it shows whether a refused move was really
  // forgotten.
  bool on_lighter(const std::string& id) {
    return engine_->golive().route_tracker.read([&](const auto& t) { return golive::route_on_lighter(t, id); });
  }
  // Six slow ticks make a move.
  void ticks(int n) {
    // The ticks are a second apart on the clock that is passed in, so nothing has to sleep.
    auto at = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) run(supervise_lighter_routes(engine_, at += 1s));
  }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
  std::vector<golive::StatusWriter> writers_;
};

TEST_F(LighterRoutes, ASlowRouteMovesWhenTheBudgetHasRoomAndIsKeptWhenItHasNone) {
  struct Case {
    const char* budget;
    bool moves;
    const char* line;
  };
  const Case cases[] = {
      {"ok", true, "Go live: a slow route takes the lighter stream dest=slow wait_s=120"},
      {"over", false, "Go live: kept destination on current stream because encode budget is full dest=slow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    // Both cases share one engine; a fresh tracker keeps the first case's move and strikes out of
    // the second.
    engine_->golive().route_tracker.set({});
    host_->budget = json::Value{{"level", c.budget}};
    // Made anew for each case, so the count of one below can't include a line from the case
    // before.
    base::testing::LogCapture logs("corvalith::engine::golive");
    ticks(5);
    EXPECT_FALSE(on_lighter("slow")) << "five slow ticks aren't enough";
    // The sixth slow tick is the one that decides, in both cases; only the budget's answer makes
    // them differ.
    ticks(1);
    EXPECT_EQ(on_lighter("slow"), c.moves);
    const auto lines = logs.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(c.line) != std::string::npos; }),
              1);
    for (const char* never : {"fast", "eb", "srt", "tall"}) EXPECT_FALSE(on_lighter(never)) << never;
  }
  // Without a session the move's reconcile starts the Studio's lighter stream,
  // which asks about the budget once more.
  EXPECT_EQ(host_->light_starts(),
            (std::vector<std::pair<std::string, std::string>>{{"rtmp://127.0.0.1:1935/live", "skl"}}));
  // The "ok" case asks twice, for the move and for the start. The "over" case asks once, since its
  // only decision is dropped and the tick ends before the reconcile.
  EXPECT_EQ(host_->budget_asks(), 3) << "asked once per move, and once as the lighter stream starts";
}

// The output is active but reports an error, which must end the tick before the tracker is
// reached. Eight ticks are more than the six a move takes, and the empty strikes show that not
// even a first slow sample was counted.
TEST_F(LighterRoutes, NothingIsSampledWhileTheMainOutputDoesntRunCleanly) {
  host_->status = json::Value{{"active", true}, {"error", "The connection broke."}};
  ticks(8);
  EXPECT_FALSE(on_lighter("slow"));
  EXPECT_TRUE(engine_->golive().route_tracker.read([](const auto& t) { return t.strikes.empty(); }));
}

}  // namespace
}  // namespace corvalith::engine
