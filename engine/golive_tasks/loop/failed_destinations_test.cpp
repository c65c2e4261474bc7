// The failed-destinations rule: each failure is announced once on the live
// socket, and once every enabled destination has failed while the Studio's own
// main output runs, the Studio's stream is switched off and the show ends with
// the failure as its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/supervision_rules.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using golive::DestinationConfig;
using golive::DestinationKind;
namespace state = golive::destination_state;

// Puts two running destinations in place without any task behind them, so nothing connects
// anywhere. The tests hold the writing ends of their statuses, script what each one reports, and
// then run the rule by hand.
class FailedDestinations : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The rule only switches off a stream whose main output runs in the Studio, so that is the
    // starting point here.
    host_->main_running = true;
    set_studio_host(*engine_, host_);
    golive::GoLiveConfig config;
    // Two unnamed servers share one label, and so one notice id.
    for (const char* id : {"a", "b"}) {
      config.destinations.push_back(DestinationConfig{
          .id = id, .kind = DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live", .enabled = true});
    }
    set_golive_config(engine_->golive(), config);
    for (const char* id : {"a", "b"}) {
      auto [tx, rx] = golive::new_destination_status();
      // The writer stays with the test and the reading end goes into the running entry, just where
      // the rule looks for the status.
      writers_.emplace(id, std::move(tx));
      engine_->golive().running.update([&](auto& running) {
        running.emplace(id, RunningDestination{"main", new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
      });
    }
  }

  // Sends a whole fresh status, so nothing from an earlier one lingers. An id that SetUp didn't
  // add throws.
  void set(const std::string& id, golive::DestinationState s) {
    golive::DestinationStatus status;
    status.state = std::move(s);
    writers_.at(id).send(status);
  }
  static state::Failed failed(std::string reason, std::optional<std::string> detail = std::nullopt) {
    return state::Failed{.reason = std::move(reason), .detail = std::move(detail), .attempts = 6, .refused = false};
  }

  // Writes a new session each time, without steps or an end time, so whatever a test finds there
  // afterwards was put in by the rule.
  void live_show(core::ShowStage stage, core::SessionPhase phase) {
    engine_->show().with([&](ShowState& s) {
      s.stage = stage;
      s.session = core::ShowSession{.id = "show", .phase = phase, .started_at = 1};
    });
  }
  core::ShowSession session() {
    return engine_->show().with([](const ShowState& s) { return s.session.value(); });
  }

  // The frames of one type sent so far, as JSON.
  std::vector<json::Value> frames(LiveReceiver& rx, const std::string& type) {
    std::vector<json::Value> out;
    for (;;) {
      // A pause of 100 ms counts as the end of the frames. Reading uses them up, and those of
      // another type are dropped, so one receiver can answer for one type only.
      auto got = async::block_on(runtime_.executor(), async::with_timeout(rx.recv(), 100ms));
      if (!got || !*got || !**got) break;
      auto frame = json::parse_value(*(***got));
      if (frame && (*frame)["type"] == type) out.push_back((*frame)["data"]);
    }
    return out;
  }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
  std::map<std::string, golive::StatusWriter> writers_;
};

TEST_F(FailedDestinations, EachFailureIsAnnouncedOnceUntilTheDestinationIsLiveAgain) {
  // Subscribed before the first check, so no notice is missed.
  auto rx = engine_->bus().subscribe_live();
  set("a", failed("The server refused the stream key.", "It answered: bad key."));
  set("b", state::Live{});
  run(check_failed_destinations(engine_));
  run(check_failed_destinations(engine_));  // still failed: no second notice
  set("a", state::Live{});
  // This check has to run while the destination is live: it is where the rule sees the recovery,
  // and without it the next failure would count as the old one and stay silent.
  run(check_failed_destinations(engine_));
  set("a", failed("The connection broke."));
  run(check_failed_destinations(engine_));

  const auto alerts = frames(rx, "live_alert");
  // Three checks saw a failure, but only two of them began one.
  ASSERT_EQ(alerts.size(), 2u);
  // The id comes from the label, which both unnamed servers share, and not from the destination's
  // own id.
  EXPECT_EQ(alerts[0]["id"], "destination:Custom server");
  EXPECT_EQ(alerts[0]["level"], "error");
  EXPECT_EQ(alerts[0]["message"], "The server refused the stream key.");
  EXPECT_EQ(alerts[0]["detail"], "It answered: bad key.");
  EXPECT_EQ(alerts[0]["cleared"], false);
  EXPECT_EQ(alerts[1]["message"], "The connection broke.");
  EXPECT_FALSE(alerts[1].contains("detail")) << "a failure without detail has no member for it";
  EXPECT_EQ(host_->stops(), 0) << "b is still live: the stream goes on";
}

TEST_F(FailedDestinations, EveryDestinationFailedStopsTheStudioStreamAndEndsTheShow) {
  struct Case {
    const char* name;
    core::ShowStage stage;
    core::SessionPhase phase;
    bool step;  // the show gets the failed step
  };
  const Case cases[] = {
      {"a running show", core::ShowStage::Live, core::SessionPhase::Live, true},
      {"a show in its countdown", core::ShowStage::Countdown, core::SessionPhase::Countdown, true},
      {"a show that ended", core::ShowStage::Idle, core::SessionPhase::Ended, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host per case, so its count of stops starts from zero again.
    host_ = std::make_shared<testing::EncodeGroupHost>();
    host_->main_running = true;
    set_studio_host(*engine_, host_);
    // Both destinations are still down as failed from the case before, and would otherwise not
    // count as new failures.
    engine_->golive().failed_ids.set({});
    live_show(c.stage, c.phase);
    // Read before the rule runs, as the later check is only that the number grew.
    const auto generation = engine_->show().with([](const ShowState& s) { return s.generation; });
    // Subscribed after the show is set up, so the show frames read below come from the rule's own
    // work.
    auto rx = engine_->bus().subscribe_live();
    base::testing::LogCapture logs;
    set("a", failed("Twitch refused the stream key."));
    set("b", failed("The connection broke."));
    // One check does it all: it sees both failures, stops the stream and ends the show.
    run(check_failed_destinations(engine_));

    // The stop doesn't depend on the show: even the case whose show is already over expects it.
    EXPECT_EQ(host_->stops(), 1) << "the Studio's stream is switched off";
    EXPECT_TRUE(logs.contains(
        "Go live: every enabled destination failed; stopping Studio stream reason=Twitch refused the stream key."))
        << "the reason is the first failed destination's in configuration order";
    // Copies the whole state out, so the checks below look at one moment of it.
    const auto s = engine_->show().with([](const ShowState& s) { return s; });
    EXPECT_EQ(s.stage, core::ShowStage::Idle);
    EXPECT_EQ(s.session->phase, core::SessionPhase::Ended);
    const auto shows = frames(rx, "show");
    if (c.step) {
      EXPECT_GT(s.generation, generation) << "the show's waiting steps are called off";
      ASSERT_FALSE(s.session->steps.empty());
      // The step carries the reason of a, which is first in the configuration, although b failed
      // as well.
      EXPECT_EQ(s.session->steps.back(),
                (core::ShowStep{"stream", "Go live", "failed", "Twitch refused the stream key."}));
      EXPECT_TRUE(s.session->ended_at.has_value());
      EXPECT_FALSE(s.session->countdown_ends_at.has_value());
      EXPECT_FALSE(shows.empty()) << "the ended show is published";
    } else {
      EXPECT_TRUE(s.session->steps.empty()) << "an ended show gets no step";
      EXPECT_TRUE(shows.empty());
    }
  }
}

TEST_F(FailedDestinations, WithoutAStudioMainOutputNothingIsStopped) {
  host_->main_running = false;  // the main output reads null: an outside encoder feeds the stream
  live_show(core::ShowStage::Live, core::SessionPhase::Live);
  base::testing::LogCapture logs;
  set("a", failed("The connection broke."));
  set("b", failed("The connection broke."));
  // Both destinations have failed and a show is live, so the missing main output is all that holds
  // the stop back.
  run(check_failed_destinations(engine_));
  EXPECT_EQ(host_->stops(), 0);
  EXPECT_FALSE(logs.contains("stopping Studio stream"));
  EXPECT_EQ(session().phase, core::SessionPhase::Live);

  // A paused destination doesn't count: the failed one alone is every one.
  host_->main_running = true;
  set("b", state::Paused{});
  // The failure of a is no news, as the check before saw it too. The stop follows from how things
  // stand now, not from a failure having just appeared.
  run(check_failed_destinations(engine_));
  EXPECT_EQ(host_->stops(), 1);
}

}  // namespace
}  // namespace corvalith::engine
