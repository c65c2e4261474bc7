/*
 * Tests the update state on a test engine, through the calls that the updater and the page's
 * requests use. Some tests subscribe to the live bus and compare the frames' JSON text in the
 * order sent; others read the state back or look at the refusal returned. The install check is
 * also run on hand-made statuses, without the engine's state.
 */
#include "engine/updates/update_state.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/version.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class UpdateStateTest : public testing::EngineTest {
 protected:
  // Runs the receive to its end and gives the frame's text. When nothing can be received the
  // result is "(none)", so the searches in it fail with something readable instead of
  // dereferencing an empty result.
  std::string next_frame(LiveReceiver& rx) {
    auto got = run(rx.recv());
    return got ? **got : std::string("(none)");
  }
};

AvailableUpdate offer(std::string version) {
  return {version, "https://example.test/releases/tag/v" + version, std::nullopt, std::nullopt};
}

TEST_F(UpdateStateTest, EveryChangeIsPublishedWholeAndACheckNeverReplacesAReadyUpdate) {
  // Subscribed before the first change, so the first frame received is the one that change
  // publishes.
  auto rx = engine_->bus().subscribe_live();
  record_update_check(*engine_, offer("9.0.0"));
  const std::string first = next_frame(rx);
  EXPECT_NE(first.find(R"("type":"update")"), std::string::npos) << first;
  EXPECT_NE(first.find(R"("latest":"9.0.0")"), std::string::npos) << first;
  // The keys come in alphabetical order, not in that of the record form, which lists phase first;
  // a new install field would have to be put in its sorted place here.
  EXPECT_NE(first.find(R"("install":{"downloaded":0,"error":null,"phase":"idle","total":null,"version":null})"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find(R"("current":")" + std::string(base::version()) + "\""), std::string::npos) << first;

  set_update_installing(*engine_, "9.0.0");
  mark_update_ready(*engine_, "9.0.0");
  // Ready by now, so 9.1.0 must not replace the staged 9.0.0, and the failed check that follows
  // may set just the error.
  record_update_check(*engine_, offer("9.1.0"));
  record_update_check(*engine_, std::unexpected(UpdateErrorBody{"offline", "m", "h"}));
  const UpdateStatus status = read_update_status(*engine_);
  EXPECT_EQ(status.latest, "9.0.0");
  EXPECT_EQ(status.install.phase, UpdatePhase::Ready);
  ASSERT_TRUE(status.error);
  EXPECT_EQ(status.error->code, "offline");
  // A later good check clears the error but still keeps the staged offer.
  record_update_check(*engine_, std::nullopt);
  EXPECT_FALSE(read_update_status(*engine_).error);
  EXPECT_EQ(read_update_status(*engine_).latest, "9.0.0");
}

TEST_F(UpdateStateTest, AFailureClearsTheRestartAndTellsTheUserWhatToDo) {
  engine_->updates().update([](UpdateState& s) {
    s.can_install = true;
    s.phase = UpdatePhase::Ready;
    s.restarting = true;
  });
  // The setup above changes the state directly and publishes nothing, so the two frames read below
  // both come from the failure: first the status, then the notice.
  auto rx = engine_->bus().subscribe_live();
  record_update_failure(*engine_, {"bad_signature", "It failed.", "Try again."});
  EXPECT_NE(next_frame(rx).find(R"("phase":"failed")"), std::string::npos);
  const std::string notice = next_frame(rx);
  EXPECT_NE(notice.find(R"("message":"The update wasn't installed")"), std::string::npos) << notice;
  EXPECT_NE(notice.find(R"("detail":"It failed. Try again.")"), std::string::npos) << notice;
  EXPECT_NE(notice.find(R"("level":"warn")"), std::string::npos) << notice;
  EXPECT_FALSE(engine_->updates().state().restarting);
}

TEST_F(UpdateStateTest, AnInstallRequestIsRefusedForEachThingInTheWay) {
  // A status that would be allowed. Each case spoils one thing in a copy of it, or runs an output,
  // so the refusal can be traced to that.
  UpdateStatus base;
  base.latest = "9.0.0";
  base.can_install = true;
  struct Case {
    std::function<void(UpdateStatus&)> change;
    OutputActivity activity;
    std::string code;
    std::string message;
  };
  // The Ready case is also Live on purpose: it must give "restart_needed", which pins the phase
  // being tested before the activity.
  const std::vector<Case> cases = {
      {[](UpdateStatus& s) { s.latest.reset(); }, OutputActivity::Nothing, "no_update",
       "There's no update to install. You're on the newest version."},
      {[](UpdateStatus& s) { s.can_install = false; }, OutputActivity::Nothing, "no_updater",
       "This copy of Corvalith can't update itself."},
      {[](UpdateStatus& s) { s.install.phase = UpdatePhase::Installing; }, OutputActivity::Nothing, "update_busy",
       "The update is already downloading."},
      {[](UpdateStatus& s) { s.install.phase = UpdatePhase::Ready; }, OutputActivity::Live, "restart_needed",
       "The update is already downloaded and ready."},
      {[](UpdateStatus&) {}, OutputActivity::ReplayBuffer, "live",
       "The replay buffer is on, so the update waits until it stops."},
  };
  for (const auto& c : cases) {
    UpdateStatus s = base;
    c.change(s);
    auto refused = check_update_install_allowed(s, c.activity, "https://example.test");
    ASSERT_TRUE(refused) << c.code;
    EXPECT_EQ(refused->body.code, c.code);
    EXPECT_EQ(refused->body.message, c.message);
    EXPECT_EQ(refused->kind, c.code == "no_update" ? ErrorKind::NotFound : ErrorKind::Conflict);
  }
  // The untouched base passes, which shows that the refusals above come from the cases' own
  // changes.
  EXPECT_FALSE(check_update_install_allowed(base, OutputActivity::Nothing, "https://example.test"));
}

TEST_F(UpdateStateTest, ARestartIsAcceptedOnlyForAReadyUpdateWithNothingRunning) {
  // Without can_install the refusal would be "no_updater", and the test would never reach the
  // phase check.
  engine_->updates().update([](UpdateState& s) { s.can_install = true; });
  auto early = request_update_restart(*engine_);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().body.code, "not_ready");

  mark_update_ready(*engine_, "9.0.0");
  OutputActivity running = OutputActivity::Recording;
  // Holds `running` by reference, so assigning it later changes the answer without setting a new
  // callback; the callback mustn't be called after this test's body ends. The refusal also needs
  // never_update_while_live to be on, or the activity would count as Nothing.
  engine_->updates().set_output_activity([&running] { return running; });
  auto busy = request_update_restart(*engine_);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().body.message, "You're recording, so Corvalith won't restart until the recording stops.");
  // A refused restart must leave the flag alone, or Studio outputs would be refused with no
  // restart coming.
  EXPECT_FALSE(engine_->updates().state().restarting);

  running = OutputActivity::Nothing;
  auto accepted = request_update_restart(*engine_);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(*accepted, "9.0.0");
  EXPECT_TRUE(engine_->updates().state().restarting);
  run(engine_->updates().restart_requested.wait());  // the raise is waiting for the worker
}

}  // namespace
}  // namespace corvalith::engine
