/*
 * Tests how a show reacts to streams that start or stop outside its own sequence. Each test writes
 * a show state directly, calls one of the notes, then compares the state read back and, where the
 * page matters, the frame that was sent. The page receiver has to be subscribed before the call,
 * or the frame would be missed.
 */
#include "engine/studio_host/outputs/show_stream_notes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/async/broadcast.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using core::SessionPhase;
using core::ShowStage;
using core::ShowStep;

class ShowStreamNotes : public testing::EngineTest {
 protected:
  // Replaces the session with one whose two steps both wait, so a changed status or detail comes
  // from the call under test. It sets the state without publishing.
  void put(ShowStage stage, SessionPhase phase, bool went_live, bool stop_pending) {
    engine_->show().with([&](ShowState& s) {
      s.stage = stage;
      s.went_live = went_live;
      s.stop_pending = stop_pending;
      // Set in every case, even an ended one, so that clearing it shows.
      s.countdown = ShowCountdown{std::chrono::seconds(3), 0};
      core::ShowSession session;
      session.phase = phase;
      session.countdown_ends_at = phase == SessionPhase::Ended ? std::nullopt : std::optional<std::int64_t>(9000);
      session.steps = {{"countdown", "Countdown", "waiting", "5 seconds."},
                       {"stop_stream", "Stop stream", "waiting", "In 30 seconds."}};
      s.session = std::move(session);
    });
  }
  // A copy, so a state read before the call can be compared with the one after it.
  ShowState state() {
    return engine_->show().with([](const ShowState& s) { return s; });
  }
  std::string next(LiveReceiver& rx) {
    auto got = run(rx.recv());
    return got ? **got : std::string("(none)");
  }
  // What came on the page since `rx` subscribed: the frame of a change, or the marker.
  std::string published(LiveReceiver& rx) {
    // Publishes an empty show as the marker, so the receive below has a frame to return even when
    // no change was sent.
    show_view(*engine_, std::nullopt);
    auto first = next(rx);
    return first == R"({"data":{"show":null},"type":"show","v":1})" ? "(nothing)" : first;
  }
};

TEST_F(ShowStreamNotes, ANewStreamCallsOffTheWaitingStopOnly) {
  // The session has ended and its delayed stop is pending, the one situation where a new start
  // alters the session.
  put(ShowStage::Ending, SessionPhase::Ended, false, true);
  auto page = engine_->bus().subscribe_live();
  const auto before = state();
  note_stream_started(*engine_);
  auto s = state();
  EXPECT_EQ(s.stage, ShowStage::Idle);
  EXPECT_FALSE(s.stop_pending);
  EXPECT_EQ(s.stream_start_seq, before.stream_start_seq + 1);
  EXPECT_EQ(s.session->steps[1], (ShowStep{"stop_stream", "Stop stream", "skipped", "A new stream started."}));
  EXPECT_NE(published(page).find("A new stream started."), std::string::npos);

  // No stop waiting: the count moves, nothing is published.
  note_stream_started(*engine_);
  // Two starts, two counts, though only the first had a stop to call off.
  EXPECT_EQ(state().stream_start_seq, before.stream_start_seq + 2);
  EXPECT_EQ(published(page), "(nothing)");
}

TEST_F(ShowStreamNotes, AStoppedStreamEndsOnlyAShowWaitingOnIt) {
  struct Case {
    ShowStage stage;
    bool went_live;
    bool acts;
  };
  // A live show isn't waiting, and a countdown that never went live doesn't rely on the stream;
  // the other two have went_live set while waiting, so they act.
  for (const auto& c : {Case{ShowStage::Live, true, false}, Case{ShowStage::Countdown, false, false},
                        Case{ShowStage::Countdown, true, true}, Case{ShowStage::PreShow, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    put(c.stage, SessionPhase::Countdown, c.went_live, false);
    const auto before = state();
    note_stream_stopped(*engine_);
    const auto s = state();
    if (!c.acts) {
      // An unchanged generation and session show that the stop left this show alone.
      EXPECT_EQ(s.generation, before.generation);
      EXPECT_EQ(s.session, before.session);
      continue;
    }
    EXPECT_EQ(s.stage, ShowStage::Idle);
    EXPECT_EQ(s.generation, before.generation + 1);
    EXPECT_FALSE(s.went_live);
    EXPECT_EQ(s.countdown, std::nullopt);
    EXPECT_EQ(s.session->phase, SessionPhase::Ended);
    EXPECT_TRUE(s.session->ended_at.has_value());
    EXPECT_EQ(s.session->countdown_ends_at, std::nullopt);
    // The countdown step keeps its "5 seconds." because a plain stop gives no reason, while the
    // stop step gets the standard sentence.
    EXPECT_EQ(s.session->steps, (std::vector<ShowStep>{{"countdown", "Countdown", "skipped", "5 seconds."},
                                                      {"stop_stream", "Stop stream", "done", "The stream stopped."}}));
  }
}

TEST_F(ShowStreamNotes, TheStudioStoppingAlwaysResetsAndNamesItsReason) {
  // After an ended show whose delayed stop waits.
  put(ShowStage::Ending, SessionPhase::Ended, false, true);
  auto page = engine_->bus().subscribe_live();
  end_show_on_stream_end(*engine_, "Studio stopped.");
  EXPECT_EQ(state().stage, ShowStage::Idle);
  // The session had already ended, so only its waiting stop is closed, with the reason as its
  // detail.
  EXPECT_EQ(state().session->steps[1], (ShowStep{"stop_stream", "Stop stream", "done", "Studio stopped."}));
  EXPECT_NE(published(page).find("Studio stopped."), std::string::npos);

  // No show at all: reset, no frame, and the timer is still woken.
  engine_->show().with([](ShowState& s) { s = ShowState{}; });
  run(engine_->show().signal().wait());  // the wake-up the frame above left
  end_show_on_stream_end(*engine_, "Studio stopped.");
  // Returns only if the reset raised the signal again, since the earlier wake-up was used up
  // above.
  run(engine_->show().signal().wait());
  // The state was fresh, so a single step of the generation shows that the reset ran without a
  // session.
  EXPECT_EQ(state().generation, 1u);
  EXPECT_EQ(published(page), "(nothing)");
}

}  // namespace
}  // namespace corvalith::engine
