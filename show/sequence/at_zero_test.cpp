/*
 * Runs the zero moment end to end, on a Studio host or a fake OBS, from a show state that each
 * test sets up first. Checks cover the returned step rows, the stored show state, the requests the
 * fake recorded and the frames sent on the live bus. The last test drives the sequence from a
 * second thread and holds it in the middle of a step, so that a cancel can take the show over at a
 * known point.
 */
#include "show/sequence/at_zero.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "base/async/broadcast.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio/show_view.hpp"
#include "obs/testing/fake_obs.hpp"
#include "show/sequence/countdown_cancel.hpp"
#include "show/testing/show_testing.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::show {
namespace {

using core::ShowStage;
using core::ShowStep;
using obs::testing::FakeObs;
using obs::testing::FakeReply;
using studio::testing::parse;

// Reads only the NotFoundRecord form, the one that "no_countdown" comes in. Any other error comes
// back as bracketed text and so fails the comparison with its reason visible.
std::string code_of(const engine::EngineError& e) {
  if (const auto* r = e.as<engine::EngineError::NotFoundRecord>()) return r->code;
  return "(" + engine::to_text(e) + ")";
}

class AtZero : public testing::ShowFixture {
 protected:
  // Takes one frame from the receiver per call, so the order of the calls checks the order of the
  // frames.
  std::string next(engine::LiveReceiver& rx) {
    auto got = run(rx.recv());
    return got ? **got : std::string("(none)");
  }
  // All steps that leave a "zero_" row are on, while the scene switch and the marker are off. Of
  // the mics, the OBS script in the first test that uses this knows only "Mic".
  static core::ShowConfig obs_steps() {
    core::ShowConfig c;
    c.at_zero = {.switch_scene = false, .unmute = true, .start_stream = true, .record = true,
                 .chat = "We're live!", .marker = false};
    c.mic_sources = {"Mic", "Gone1", "Gone2"};
    return c;
  }
};

TEST_F(AtZero, SkipPutsTheLiveSceneOnAirAndTurnsTheShowLive) {
  auto host = attach(testing::kShowCollection);
  // The defaults are enough here: they switch the scene and set the marker, but ask for no stream,
  // recording or chat, so "live_scene" is the only row added.
  configure({});
  put_show(ShowStage::Countdown, "Live");
  // Subscribed before the skip, so that the frames it sends are caught.
  auto page = engine_->bus().subscribe_live();

  auto session = run(skip_countdown(*engine_));
  ASSERT_TRUE(session.has_value()) << engine::to_text(session.error());
  EXPECT_EQ(session->steps, (std::vector<ShowStep>{{"starting_scene", "Starting scene", "done", "x"},
                                                   {"live_scene", "Live scene", "done", "The Studio is on \"Live\"."}}));
  EXPECT_EQ(session->phase, core::SessionPhase::Live);
  EXPECT_EQ(session->countdown_ends_at, std::nullopt);
  EXPECT_EQ(program_scene(*host), "Live");
  const auto s = state();
  EXPECT_EQ(s.stage, ShowStage::Live);
  EXPECT_EQ(s.at_zero_token, std::nullopt);
  EXPECT_EQ(s.countdown, std::nullopt);
  // What the caller gets and what is stored must be the same session.
  EXPECT_EQ(s.session, session);
  // The "Live" marker comes before the live show, and is no step.
  const auto marker = next(page);
  EXPECT_NE(marker.find(R"("kind":"manual","label":"Live","offset_ms":null)"), std::string::npos) << marker;
  EXPECT_NE(next(page).find(R"("phase":"live")"), std::string::npos);

  // Nothing is left to skip now.
  auto again = run(skip_countdown(*engine_));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(code_of(again.error()), "no_countdown");
}

TEST_F(AtZero, OnlyACountdownOrACutFromThePreShowIsAdmitted) {
  configure({.at_zero = {.switch_scene = false, .marker = false}});
  struct Case {
    ShowStage stage;
    bool cut;
    bool claimed;  // another zero moment runs
    bool admitted;
  };
  // A cut is refused when the show is idle, live or ending, and a plain skip from the pre-show is
  // refused too. The claimed row has the right stage and fails only because of the token. The last
  // two rows are the admitted ones.
  for (const auto& c : {Case{ShowStage::Idle, true, false, false}, Case{ShowStage::PreShow, false, false, false},
                        Case{ShowStage::Live, true, false, false}, Case{ShowStage::Ending, true, false, false},
                        Case{ShowStage::Countdown, false, true, false}, Case{ShowStage::PreShow, true, false, true},
                        Case{ShowStage::Countdown, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    put_show(c.stage);
    if (c.claimed) engine_->show().with([](engine::ShowState& s) { s.at_zero_token = s.generation; });
    const auto before = state();
    auto got = run(c.cut ? cut_to_live(*engine_) : skip_countdown(*engine_));
    ASSERT_EQ(got.has_value(), c.admitted);
    if (!c.admitted) {
      EXPECT_EQ(code_of(got.error()), "no_countdown");
      // A refusal must not raise the generation, since that would make a zero moment already
      // running stand down.
      EXPECT_EQ(state().generation, before.generation);
      continue;
    }
    // Every member off: the earlier countdown step goes, nothing is added.
    EXPECT_EQ(got->steps, (std::vector<ShowStep>{{"starting_scene", "Starting scene", "done", "x"}}));
    EXPECT_EQ(state().stage, ShowStage::Live);
  }
}

TEST_F(AtZero, OnObsMissedMicsAreNamedAndRunningOutputsCountAsStarted) {
  FakeObs obs([](const std::string& type, const json::Value& data) -> FakeReply {
    // Only "Mic" exists. The step still fails as a whole, and its row names just the two that were
    // missed.
    if (type == "SetInputMute") return {data["inputName"] == "Mic" ? std::uint16_t{100} : std::uint16_t{600}};
    if (type == "GetStreamStatus" || type == "GetRecordStatus") return {100, parse(R"({"outputActive":true})")};
    return {100};
  });
  point_obs_at(obs.port());
  configure(obs_steps());
  put_show(ShowStage::Countdown);

  auto session = run(skip_countdown(*engine_));
  ASSERT_TRUE(session.has_value()) << engine::to_text(session.error());
  EXPECT_EQ(session->steps, (std::vector<ShowStep>{{"starting_scene", "Starting scene", "done", "x"},
                                                   {"zero_unmute", "Mic", "failed", "OBS has no Gone1, Gone2."},
                                                   {"zero_stream", "Go live", "skipped", "OBS is streaming already."},
                                                   {"zero_record", "Recording", "done", "OBS is recording."},
                                                   {"zero_chat", "Chat", "skipped", "No chat is connected."}}));
  const auto requests = obs.requests();
  // The status already says active, so no start may be sent. The stream row reads "skipped" but
  // the recording row reads "done", because only the stream step tells the two apart.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "StartStream"), 0);
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "StartRecord"), 0);
  // True although no StartStream was sent: a stream that already runs counts as having gone live.
  EXPECT_TRUE(state().went_live);
}

TEST_F(AtZero, AStreamThatWontStartFailsItsStepAndTheShowStillGoesLive) {
  FakeObs obs([](const std::string& type, const json::Value&) -> FakeReply {
    if (type == "GetStreamStatus") return {500};  // unreadable: the start is still tried
    if (type == "StartStream") return {604};
    if (type == "GetRecordStatus") return {100, parse(R"({"outputActive":false})")};
    return {100};
  });
  point_obs_at(obs.port());
  auto config = obs_steps();
  // With no mics the unmute row becomes "skipped", which shows that an empty list isn't a failure.
  config.mic_sources.clear();
  configure(config);
  put_show(ShowStage::Countdown);

  auto session = run(skip_countdown(*engine_));
  ASSERT_TRUE(session.has_value());
  // One kept row plus unmute, stream, recording and chat. It is an ASSERT because the checks below
  // index into the list.
  ASSERT_EQ(session->steps.size(), 5u);
  EXPECT_EQ(session->steps[1], (ShowStep{"zero_unmute", "Mic", "skipped", "No mic is picked in the pre-flight."}));
  EXPECT_EQ(session->steps[2],
            (ShowStep{"zero_stream", "Go live", "failed",
                      "OBS answered with an error: OBS has nowhere to stream to. In OBS open Settings, Stream, pick "
                      "your platform and add the stream key, then try again."}));
  EXPECT_EQ(session->steps[3], (ShowStep{"zero_record", "Recording", "done", "OBS is recording."}));
  const auto requests = obs.requests();
  // The recording was off and is started once, even though the stream step before it failed.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "StartRecord"), 1);
  EXPECT_EQ(state().stage, ShowStage::Live);
  // The stage turns Live all the same; only went_live records that the stream never started.
  EXPECT_FALSE(state().went_live);
}

TEST_F(AtZero, ACancelWhileTheStreamStartsMakesTheSequenceStandDown) {
  // Guards the two flags that the fake's handler and this test use to wait for each other.
  std::mutex m;
  std::condition_variable cv;
  bool asked = false, released = false;
  FakeObs obs([&](const std::string& type, const json::Value&) -> FakeReply {
    if (type == "GetStreamStatus") return {100, parse(R"({"outputActive":false})")};
    if (type == "StartStream") {
      std::unique_lock lock(m);
      asked = true;
      cv.notify_all();
      // Holds the sequence inside its stream step until the test lets go. The limit of 10 seconds
      // keeps a failed test from hanging.
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
    }
    return {100};
  });
  point_obs_at(obs.port());
  // Recording is on so that a step remains after the stream. It must not run once the claim is
  // lost.
  configure({.at_zero = {.switch_scene = false, .start_stream = true, .record = true, .marker = false}});
  put_show(ShowStage::Countdown);
  auto page = engine_->bus().subscribe_live();

  // Needs its own thread, because this one has to cancel while the sequence is still waiting for
  // StartStream.
  auto zero = std::async(std::launch::async, [&] { return run(skip_countdown(*engine_)); });
  {
    std::unique_lock lock(m);
    // Once `asked` is set, the sequence has passed its check before the stream step, so the cancel
    // falls in the middle of that step and not before it.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return asked; }));
  }
  auto cancelled = cancel_countdown(*engine_);
  ASSERT_TRUE(cancelled.has_value());
  {
    std::lock_guard lock(m);
    released = true;
  }
  // The flag was set under the lock first, so the handler can't miss the change between its test
  // and its wait.
  cv.notify_all();
  auto session = zero.get();
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(*session, *cancelled);  // the session the cancel stored
  EXPECT_EQ(session->steps.back(), (ShowStep{"countdown", "Countdown", "skipped", "Cancelled."}));
  EXPECT_EQ(state().stage, ShowStage::PreShow);
  // The claim must be free again after a cancel, or the next zero moment would be refused.
  EXPECT_EQ(state().at_zero_token, std::nullopt);
  const auto requests = obs.requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "GetRecordStatus"), 0);  // no step after it

  // The cancel's frame, then this one: none came from the sequence.
  engine::show_view(*engine_, std::nullopt);
  EXPECT_NE(next(page).find(R"("Cancelled.")"), std::string::npos);
  EXPECT_EQ(next(page), R"({"data":{"show":null},"type":"show","v":1})");
}

}  // namespace
}  // namespace corvalith::show
