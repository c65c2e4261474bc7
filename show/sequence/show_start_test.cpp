/*
 * Runs start_show against a fixture engine, with a fake OBS or an attached Studio host as the rig
 * and a clock that moves only by hand. A test sets up the config and the rig first, runs one
 * start, then checks two places: the session that came back and the show state the engine holds.
 * Starts that are refused or cancelled must put the stage back to Idle, and the fake's request log
 * tells whether the rig was asked for anything. One last test covers the pre-flight text alone,
 * without an engine.
 */
#include "show/sequence/show_start.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "engine/alerts/dispatcher.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/show_stream_notes.hpp"
#include "engine/testing/manual_clock.hpp"
#include "obs/testing/fake_obs.hpp"
#include "show/sequence/show_preflight_gate.hpp"
#include "show/testing/show_testing.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::show {
namespace {

using core::ShowStage;
using core::ShowStep;
using obs::testing::FakeObs;
using obs::testing::FakeReply;
using studio::testing::parse;

// Everything the start can do, off.
core::ShowConfig quiet() {
  // Only these three are switched off by hand. The stream, the scenes, the countdown and the
  // preset stay at their defaults, and the empty step list in the first test holds only while
  // those defaults ask for nothing.
  core::ShowConfig c;
  c.alerts_on = false;
  c.discord = false;
  c.bot_on = false;
  return c;
}

// One flat shape for the error variants, so a test can compare status, code and message without
// unpacking each kind.
struct Refusal {
  unsigned status = 0;
  std::string code;
  std::string message;
};
// A Conflict carries only its message here, so 409 and "conflict" are filled in by hand, while an
// Action brings its own status and code. Every other kind gives status 0 with its full text, which
// makes an unexpected error readable in a failed check.
Refusal refusal_of(const engine::EngineError& e) {
  if (const auto* c = e.as<engine::EngineError::Conflict>()) return {409, "conflict", c->message};
  if (const auto* a = e.as<engine::EngineError::Action>()) return {a->error.status, a->error.code, a->error.message};
  return {0, "(other)", engine::to_text(e)};
}

std::size_t count_of(const std::vector<std::string>& requests, std::string_view type) {
  return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), type));
}

// Shares one manual clock between the engine and the tests, so times can be compared exactly
// instead of within a tolerance.
class ShowStart : public testing::ShowFixture {
 protected:
  void SetUp() override {
    // Must come before the base set-up, so that the engine is set up with this clock.
    clock_ = manual_;
    ShowFixture::SetUp();
  }
  // `force` is true by default, so a test reaches the start steps without a passing checklist;
  // only a test of the gate passes false. An empty `stream` leaves the choice to the config.
  engine::EngineResult<core::ShowSession> start(bool force = true, std::optional<bool> stream = std::nullopt) {
    return run(start_show(engine_, force, stream));
  }
  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
};

// Both a reachable OBS and an attached Studio are provided on purpose: had the start used either
// one, the command count or the request log would show it.
TEST_F(ShowStart, WithEveryStepOffTheShowWaitsInItsPreShowWithoutAskingForTheRig) {
  FakeObs obs([](const std::string&, const json::Value&) { return FakeReply{}; });
  point_obs_at(obs.port());
  auto host = attach(testing::kShowCollection);
  configure(quiet());
  auto session = start();
  ASSERT_TRUE(session.has_value()) << engine::to_text(session.error());
  EXPECT_TRUE(session->steps.empty());
  // The stage and the session's phase are separate values: a show waiting in its pre-show has the
  // stage PreShow while its session is still in the phase Starting.
  EXPECT_EQ(session->phase, core::SessionPhase::Starting);
  EXPECT_EQ(session->id.size(), 26u);
  EXPECT_EQ(session->started_at, manual_->now_unix_ms());
  EXPECT_EQ(state().stage, ShowStage::PreShow);
  EXPECT_EQ(state().session, session);
  EXPECT_EQ(host->commands(), 0u);
  EXPECT_TRUE(obs.requests().empty());
}

TEST_F(ShowStart, ACountdownShowsTheStartingSceneAndCountsTowardsTheSceneOnAir) {
  auto host = attach(testing::kShowCollection);
  auto config = quiet();
  config.starting_scene = "Live";
  config.countdown_s = 5;
  configure(config);
  // The queue is paused while alerts are still off in the config, and only then are they asked
  // for. That gives the alerts step a pause to undo, which its row reports.
  ASSERT_TRUE(run(engine::pause_alert_queue(*engine_)).paused);
  config.alerts_on = true;
  config.bot_on = true;
  configure(config);

  auto session = start();
  ASSERT_TRUE(session.has_value()) << engine::to_text(session.error());
  // The whole list is compared, so the order of the steps counts too. The countdown row is
  // "waiting" because its outcome is still to come when the start returns.
  EXPECT_EQ(session->steps,
            (std::vector<ShowStep>{{"starting_scene", "Starting scene", "done", "The Studio is on \"Live\"."},
                                   {"alerts", "Alerts", "done", "Alerts were paused; they're on now."},
                                   {"bot", "Bot and timers", "done", "On."},
                                   {"countdown", "Countdown", "waiting", "5 seconds, then the live scene."}}));
  EXPECT_EQ(session->live_scene, "Sound");  // on air before the start, and neither starting nor ending scene
  // Exact because the manual clock stands still during the start: 5 seconds become 5000 ms on top
  // of the same wall time.
  EXPECT_EQ(session->countdown_ends_at, manual_->now_unix_ms() + 5000);
  EXPECT_EQ(session->phase, core::SessionPhase::Countdown);
  EXPECT_EQ(program_scene(*host), "Live");
  const auto s = state();
  EXPECT_EQ(s.stage, ShowStage::Countdown);
  // The session keeps a wall-clock end time for show, but the counting itself runs on steady time,
  // so the last tick is compared with the steady clock.
  EXPECT_EQ(s.countdown, (engine::ShowCountdown{std::chrono::seconds(5), manual_->steady_ms()}));
  // The bot step works by changing the stored app setting, so it can be seen in the settings as
  // well as in its row.
  EXPECT_TRUE(engine_->settings().snapshot().app.bot_enabled);

  // A second start while it counts down is refused and changes nothing.
  auto again = start();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(refusal_of(again.error()).message, "A show is already running. End it first, or cancel the countdown.");
  EXPECT_EQ(state().session, session);
}

TEST_F(ShowStart, WithoutACountdownTheLiveSceneGoesOnAirAtOnce) {
  auto host = attach(testing::kShowCollection);
  auto config = quiet();
  config.live_scene = "Live";
  // No preset with this id exists, which makes the stream info step fail. A failed step of this
  // kind is recorded and the start goes on, so the live scene row still follows it.
  config.preset_id = "01HGONEGONEGONEGONEGONEGON";
  configure(config);
  auto session = start();
  ASSERT_TRUE(session.has_value()) << engine::to_text(session.error());
  EXPECT_EQ(session->steps,
            (std::vector<ShowStep>{{"stream_info", "Stream info", "failed", "The preset doesn't exist any more."},
                                   {"live_scene", "Live scene", "done", "The Studio is on \"Live\"."}}));
  EXPECT_EQ(session->phase, core::SessionPhase::Live);
  EXPECT_EQ(state().stage, ShowStage::Live);
  EXPECT_EQ(program_scene(*host), "Live");
}

// Three starts on one engine, one after another. Each depends on the refusal before it having
// given the stage back, or it would be refused as a second show.
TEST_F(ShowStart, RefusalsAfterTheClaimGiveTheStageBack) {
  configure(quiet());
  // Neither the Studio nor OBS: the checklist's producer row fails.
  point_obs_nowhere();
  auto unchecked = start(false);
  ASSERT_FALSE(unchecked.has_value());
  const auto gate = refusal_of(unchecked.error());
  EXPECT_EQ(gate.status, 422);
  EXPECT_EQ(gate.code, "preflight_failed");
  EXPECT_TRUE(gate.message.starts_with("Not ready: ")) << gate.message;
  EXPECT_EQ(state().stage, ShowStage::Idle);

  // A stream asked for that OBS can't start.
  FakeObs obs([](const std::string& type, const json::Value&) -> FakeReply {
    return {type == "StartStream" ? std::uint16_t{604} : std::uint16_t{100}};
  });
  point_obs_at(obs.port());
  // Forced, so the pre-flight can't refuse first and the failure comes from the stream step.
  // Unlike a failed stream info step, this one ends the whole start.
  auto failed = start(true, true);
  ASSERT_FALSE(failed.has_value());
  const auto r = refusal_of(failed.error());
  EXPECT_EQ(r.status, 502);
  EXPECT_EQ(r.code, "stream_start_failed");
  EXPECT_TRUE(r.message.starts_with("The stream didn't start: OBS answered with an error: OBS has nowhere"));
  EXPECT_EQ(state().stage, ShowStage::Idle);
  EXPECT_FALSE(state().went_live);
  // The refused start leaves no session behind, not even one holding its failed row.
  EXPECT_EQ(state().session, std::nullopt);

  // `stream` false wins over the settings: no stream step, no request.
  auto config = quiet();
  config.start_stream = true;
  configure(config);
  auto quiet_start = start(true, false);
  ASSERT_TRUE(quiet_start.has_value());
  EXPECT_TRUE(quiet_start->steps.empty());
  // The fake has logged requests since the failed start above, so a count of 1 is that earlier
  // attempt and this start added none.
  EXPECT_EQ(count_of(obs.requests(), "StartStream"), 1u);
}

TEST_F(ShowStart, ARunningBenchmarkRefusesTheStartBeforeItTakesTheStage) {
  FakeObs obs([](const std::string&, const json::Value&) { return FakeReply{}; });
  point_obs_at(obs.port());
  auto config = quiet();
  config.start_stream = true;
  configure(config);
  // The record is set to running directly, without a real job, since the start looks only at this
  // state.
  engine_->studio().auto_config().update(
      [](engine::AutoConfigRecord& r) { r.state = engine::BenchmarkRunning{.job_id = "b1"}; });
  auto refused = start();
  ASSERT_FALSE(refused.has_value());
  // This refusal arrives as a Record, which refusal_of would report as "(other)", so it is
  // unpacked here.
  const auto* record = refused.error().as<engine::EngineError::Record>();
  ASSERT_NE(record, nullptr) << engine::to_text(refused.error());
  EXPECT_EQ(record->record.code, "benchmark_running");
  EXPECT_EQ(record->record.kind, engine::ErrorKind::Conflict);
  EXPECT_EQ(state().stage, ShowStage::Idle);
  EXPECT_EQ(state().session, std::nullopt);
  // The config asks for a stream and OBS can be reached, so an empty log shows that the benchmark
  // check comes before the stream step. The start was forced, so `force` doesn't skip that check.
  EXPECT_TRUE(obs.requests().empty());
}

// Holds the start in the middle of its StartStream request, takes the show over, then lets the
// request succeed. The start must notice on return that it lost the show and undo the stream it
// has just turned on.
TEST_F(ShowStart, AStartCancelledAfterItsStreamWentOnTurnsTheStreamOffAgain) {
  std::mutex m;
  std::condition_variable cv;
  bool asked = false, released = false, streaming = false;
  FakeObs obs([&](const std::string& type, const json::Value&) -> FakeReply {
    std::unique_lock lock(m);
    if (type == "StartStream") {
      asked = true;
      streaming = true;
      cv.notify_all();
      // The wait gives up the mutex, so the test's thread can lock it to see `asked` and set
      // `released`. The time limit keeps a failed test from hanging.
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
    }
    if (type == "StopStream") streaming = false;
    // Answers from the tracked flag, so a status request after StartStream sees the stream on and
    // one after StopStream sees it off.
    if (type == "GetStreamStatus") return {100, json::Value({{"outputActive", streaming}})};
    return {100};
  });
  point_obs_at(obs.port());
  configure(quiet());

  // On a thread of its own, because start() blocks until the show has started and the fake is
  // holding it up.
  auto starting = std::async(std::launch::async, [&] { return start(true, true); });
  {
    std::unique_lock lock(m);
    // Once `asked` is set, the start is known to be waiting inside its request. The takeover must
    // fall between this point and the release, or the start could finish before it is cancelled.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return asked; }));
  }
  engine::end_show_on_stream_end(*engine_, "Studio stopped.");  // takes the show over
  {
    std::lock_guard lock(m);
    released = true;
  }
  cv.notify_all();
  auto got = starting.get();
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(refusal_of(got.error()).message, "Show start was cancelled.");
  EXPECT_EQ(count_of(obs.requests(), "StopStream"), 1u);
  EXPECT_EQ(state().stage, ShowStage::Idle);
}

TEST_F(ShowStart, AShowLeftOnWhoseStreamStoppedIsEndedFirst) {
  FakeObs obs([](const std::string& type, const json::Value&) -> FakeReply {
    if (type == "GetStreamStatus") return {100, parse(R"({"outputActive":false})")};
    return {100};
  });
  point_obs_at(obs.port());
  configure(quiet());
  put_show(ShowStage::Live);
  // Marks the running show as one whose stream had gone on. Together with OBS reporting an
  // inactive output, this makes it a leftover that the next start may end by itself.
  engine_->show().with([](engine::ShowState& s) { s.went_live = true; });
  const auto old_id = state().session->id;

  auto session = start();
  ASSERT_TRUE(session.has_value()) << engine::to_text(session.error());
  // A new id shows that the old show was replaced, not picked up again.
  EXPECT_NE(session->id, old_id);
  EXPECT_EQ(state().stage, ShowStage::PreShow);

  // Not streaming and never asked to: the running show is simply refused.
  put_show(ShowStage::Live);
  auto refused = start();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refusal_of(refused.error()).code, "conflict");
}

// Only Fail rows are named: the disk row is a Warn and is left out, though it stands between the
// two others. Each row gives its label, a colon and its detail, with a space between rows.
TEST(NotReadyText, NamesEveryFailingRowInChecklistOrder) {
  using core::ChecklistStatus;
  core::PreflightView checklist;
  checklist.checks = {{"producer", "Producer", ChecklistStatus::Fail, "Studio isn't started.", std::nullopt},
                      {"disk", "Disk space", ChecklistStatus::Warn, "12 GB free.", std::nullopt},
                      {"mics", "Microphones", ChecklistStatus::Fail, "No mic is picked.", std::nullopt}};
  EXPECT_EQ(not_ready_text(checklist), "Not ready: Producer: Studio isn't started. Microphones: No mic is picked.");
}

}  // namespace
}  // namespace corvalith::show
