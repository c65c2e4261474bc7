/*
 * Checks what a show session looks like to the page and to the overlays, and that publishing wakes
 * the show timer. The fixture stores a session in the show state directly, so a test can make the
 * stored one differ from the one it passes in and see which of them each frame follows.
 */
#include "engine/studio/show_view.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/async/broadcast.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class ShowViewTest : public testing::EngineTest {
 protected:
  // A failed receive gives a text that matches no expected frame, so the comparison fails without
  // reading an empty result.
  std::string next(LiveReceiver& rx) {
    auto got = run(rx.recv());
    return got ? **got : std::string("(none)");
  }
  OverlayFrame next(OverlayReceiver& rx) {
    auto got = run(rx.recv());
    return got ? **got : OverlayFrame{};
  }
  // Only changes the state; no frame is sent and no wake-up raised.
  void store(std::optional<core::ShowSession> session) {
    engine_->show().with([&](ShowState& s) { s.session = std::move(session); });
  }
};

// Started at 1000 with the countdown ending at 61000, one minute later in ms.
core::ShowSession live_session() {
  core::ShowSession s;
  s.id = "01HZZZZZZZZZZZZZZZZZZZZZZZ";
  s.phase = core::SessionPhase::Live;
  s.started_at = 1000;
  s.countdown_ends_at = 61000;
  s.steps = {{"countdown", "Countdown", "done", ""}};
  return s;
}

TEST_F(ShowViewTest, TheLiveFrameCarriesTheGivenSessionAndTheOverlayTheStoredCountdown) {
  auto page = engine_->bus().subscribe_live();
  auto overlays = engine_->bus().subscribe_overlay();
  store(live_session());

  show_view(*engine_, live_session());
  EXPECT_EQ(next(page),
            R"({"data":{"show":{"countdown_ends_at":61000,"ended_at":null,"id":"01HZZZZZZZZZZZZZZZZZZZZZZZ",)"
            R"("live_scene":null,"phase":"live","started_at":1000,"steps":[{"detail":"","id":"countdown",)"
            R"("label":"Countdown","status":"done"}]}},"type":"show","v":1})");
  auto first = next(overlays);
  EXPECT_EQ(first.type, "state");
  // The number is taken from the frame itself, since the test doesn't fix where the count starts.
  EXPECT_EQ(*first.frame, R"({"data":{"show":{"countdown_ends_at":61000}},"seq":)" + std::to_string(first.seq) +
                              R"(,"type":"state","v":1})");

  // No session given: "show" is null on the page, and the overlay still tells the stored one.
  show_view(*engine_, std::nullopt);
  EXPECT_EQ(next(page), R"({"data":{"show":null},"type":"show","v":1})");
  auto second = next(overlays);
  // One view uses up exactly one number.
  EXPECT_EQ(second.seq, first.seq + 1);
  EXPECT_NE(second.frame->find(R"("countdown_ends_at":61000)"), std::string::npos);

  // Nothing stored: null countdown.
  store(std::nullopt);
  EXPECT_EQ(overlay_show_state(*engine_), json::Value({{"countdown_ends_at", nullptr}}));
}

TEST_F(ShowViewTest, EachViewLeavesOneWakeUpForTheShowTimer) {
  // Nobody is waiting during these calls, so the wait below can only return on a wake-up that was
  // kept.
  show_view(*engine_, std::nullopt);
  show_view(*engine_, std::nullopt);
  run(engine_->show().signal().wait());  // returns at once: the stored wake-up
  EXPECT_EQ(show_session_snapshot(*engine_), std::nullopt);
}

}  // namespace
}  // namespace corvalith::engine
