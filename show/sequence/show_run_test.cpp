// A whole show on the built-in Studio's stage, its engine composing, the show's
// timers on the engine's manual clock: the start puts the starting scene on air
// and counts down, zero cuts to the live scene and starts the stream, the end
// puts the ending scene on air and stops the stream 30 s later. Each scene
// switch is checked on the program's frames, read back by colour.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/async/runtime.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/sequence/show_end.hpp"
#include "show/sequence/show_start.hpp"
#include "show/sequence/show_timer.hpp"
#include "show/testing/show_testing.hpp"
#include "store/tables/events/markers.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::show {
namespace {

using namespace std::chrono_literals;
using core::ShowStage;
using core::ShowStep;

// Each scene one full colour: green on air first, blue to start, red live.
constexpr std::string_view kColourShow = R"j({"current_program_scene":"Ending","current_scene":"Ending","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"B","settings":{"color":4294901760,"width":64,"height":36}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"R","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"G","settings":{"color":4278255360,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Starting","settings":{"id_counter":1,"items":[{"name":"B","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"Live","settings":{"id_counter":1,"items":[{"name":"R","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"Ending","settings":{"id_counter":1,"items":[{"name":"G","id":1}]}}],
  "transitions":[],"current_transition":"Cut"})j";

using Colour = std::array<int, 3>;
// The sources keep red in the lowest byte: 4294901760 is 0xFFFF0000, so blue is 255 while green
// and red are 0.
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 255, 0};

// Joins a StageHost to the media engine of a stage built from the same scenes, so a switch made
// through the host can be read back from the program picture. The show timer runs as its own task,
// and its seconds pass only when a test advances manual_.
class ShowRun : public testing::ShowFixture {
 protected:
  void SetUp() override {
    clock_ = manual_;
    ShowFixture::SetUp();
    host = std::make_shared<testing::StageHost>(kColourShow);
    // The canvas has the size of the colour sources, 64 by 36, so one source fills the whole
    // picture.
    host->stage = studio::testing::stage_of(kColourShow, studio::Canvas{64, 36, 30});
    engine::set_studio_host(*engine_, host);
    // The local ingest as going live's start-up leaves it; the Studio streams into it.
    engine_->golive().ingest_address.set("rtmp://127.0.0.1:1935/live");
    ASSERT_TRUE(engine_->secrets().set(engine::kIngestKeyEntry, "sk_show").has_value());
    auto running = studio::running_engine(*host->stage);
    ASSERT_TRUE(running) << running.error().text;
    media = *running;
    timer = async::spawn_abortable(engine_->executor(), "show timer", run_show_timer(engine_));
  }
  void TearDown() override {
    // The timer task was given the engine, so it is aborted before the base class takes the
    // fixture down.
    timer.abort();
    ShowFixture::TearDown();
  }

  Colour centre() {
    const auto picture = media->program_picture();
    // Without a picture, no expected colour can match: each has a channel of 255, which -1 misses
    // by 256.
    if (!picture) return {-1, -1, -1};
    // Four bytes a pixel, row by row. At 64 by 36 the centre is row 18, column 32: (18 * 64 + 32)
    // * 4 = 4736.
    const auto at = (std::size_t{picture->height / 2} * picture->width + picture->width / 2) * 4;
    return {picture->bytes[at], picture->bytes[at + 1], picture->bytes[at + 2]};
  }
  static bool near(Colour a, Colour b) {
    for (int k = 0; k < 3; ++k) {
      // A difference of 8 still passes: against 255, a channel of 247 is near and 246 isn't.
      if (std::abs(a[k] - b[k]) > 8) return false;
    }
    return true;
  }
  // The program's frames come round to `want` within a generous bound.
  bool shows(Colour want) {
    // Measured in real time, since new frames don't wait for the manual clock.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      if (near(centre(), want)) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  bool wait_for(const std::function<bool(const engine::ShowState&)>& done) {
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!done(state())) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  std::vector<std::string> markers() {
    std::vector<std::string> out;
    // A failed read leaves the list empty, which then fails the comparison with the expected
    // labels.
    if (auto all = store::list_markers_since(engine_->store(), 0, 100)) {
      for (const auto& m : *all) out.push_back(m.label);
    }
    return out;
  }

  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  std::shared_ptr<testing::StageHost> host;
  std::shared_ptr<ziroraraz::MediaEngine> media;
  async::AbortHandle timer;
};

TEST_F(ShowRun, CountdownCutToLiveMarkersEndAndADelayedStopOnTheProgramsFrames) {
  core::ShowConfig config;
  config.alerts_on = false;
  config.discord = false;
  config.bot_on = false;
  config.starting_scene = "Starting";
  config.countdown_s = 10;
  config.live_scene = "Live";
  // The stream is to start at zero and not with the show, which is why nothing may stream during
  // the countdown.
  config.at_zero = {.switch_scene = true, .start_stream = true, .marker = true};
  config.ending_scene = "Ending";
  config.stop_stream = true;
  config.stop_delay_s = 30;
  configure(config);
  // Seeing green first proves that the later blue comes from a switch.
  ASSERT_TRUE(shows(kGreen));

  // Forced, so the pre-flight gate isn't asked; nullopt leaves the stream to the config.
  auto started = run(start_show(engine_, true, std::nullopt));
  ASSERT_TRUE(started.has_value()) << engine::to_text(started.error());
  EXPECT_EQ(started->steps,
            (std::vector<ShowStep>{{"starting_scene", "Starting scene", "done", "The Studio is on \"Starting\"."},
                                   {"countdown", "Countdown", "waiting", "10 seconds, then the live scene."}}));
  EXPECT_TRUE(shows(kBlue));

  // Nine seconds in, the starting scene is still on air and nothing streams. Each
  // second is counted before the next: seconds piled up past the timer's gap
  // would count as one.
  const auto counted = [](std::chrono::seconds left) {
    // Captures the value by copy, because the predicate is used after this call has returned.
    return [left](const engine::ShowState& s) { return s.countdown && s.countdown->remaining == left; };
  };
  for (int second = 0; second < 9; ++second) {
    // The first pass waits for 10 seconds left and the ninth for 2; its advance then leaves 1.
    ASSERT_TRUE(wait_for(counted(std::chrono::seconds(10 - second))));
    // The right count isn't enough: the timer must also be asleep on the clock again before the
    // clock moves.
    ASSERT_TRUE(manual_->wait_for_sleepers(1, 60s));
    manual_->advance(1000);
  }
  ASSERT_TRUE(wait_for(counted(1s)));
  EXPECT_EQ(state().stage, ShowStage::Countdown);
  // Looks at one picture without waiting, since the scene should not have changed at all.
  EXPECT_TRUE(near(centre(), kBlue));
  EXPECT_FALSE(host->streaming());

  ASSERT_TRUE(manual_->wait_for_sleepers(1, 60s));
  // The tenth second brings the countdown to zero.
  manual_->advance(1000);
  ASSERT_TRUE(wait_for([](const engine::ShowState& s) { return s.stage == ShowStage::Live; }));
  EXPECT_TRUE(shows(kRed));
  EXPECT_TRUE(host->streaming());
  const auto live = state().session;
  ASSERT_TRUE(live);
  EXPECT_EQ(live->phase, core::SessionPhase::Live);
  // The live scene's step now stands at index 1, where the countdown's step was; the stream's step
  // follows it.
  EXPECT_EQ(live->steps.at(1), (ShowStep{"live_scene", "Live scene", "done", "The Studio is on \"Live\"."}));
  EXPECT_EQ(live->steps.at(2).id, "zero_stream");
  EXPECT_EQ(live->steps.at(2).status, "done") << live->steps.at(2).detail;
  EXPECT_EQ(markers(), std::vector<std::string>{"Live"});

  auto ended = run(end_show(engine_, false, std::nullopt));
  ASSERT_TRUE(ended.has_value()) << engine::to_text(ended.error());
  // The end carries on the session that went live and doesn't open another.
  EXPECT_EQ(ended->id, live->id);
  EXPECT_EQ(ended->steps.back(),
            (ShowStep{"stop_stream", "Stop streaming", "waiting", "Streaming stops in 30 seconds."}));
  EXPECT_TRUE(shows(kGreen));
  EXPECT_EQ(markers(), (std::vector<std::string>{"Live", "Show ended"}));
  // The show stays in Ending while the delayed stop waits, with the stream still on.
  EXPECT_EQ(state().stage, ShowStage::Ending);

  ASSERT_TRUE(manual_->wait_for_sleepers(1, 60s));
  manual_->advance(29'000);
  // Nothing should change here, so there is no state to wait for. The short real pause gives a
  // stop that comes too early time to show.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(host->streaming()) << "a second early";
  manual_->advance(1'000);
  ASSERT_TRUE(wait_for([](const engine::ShowState& s) { return s.stage == ShowStage::Idle; }));
  // Waited for separately, so the test doesn't depend on the stage and the step changing together.
  ASSERT_TRUE(wait_for([](const engine::ShowState& s) { return s.session->steps.back().status == "done"; }));
  EXPECT_EQ(state().session->steps.back(),
            (ShowStep{"stop_stream", "Stop streaming", "done", "The Studio stopped streaming."}));
  EXPECT_FALSE(host->streaming());
  EXPECT_TRUE(near(centre(), kGreen)) << "the ending scene stays on air";
}

}  // namespace
}  // namespace corvalith::show
