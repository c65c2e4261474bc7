/*
 * Drives captions requests against a Studio state built in memory and a fake recogniser, with no
 * audio and no thread. The first tests go through captions_task and check both the status it
 * answers and what it leaves in the state. The sink tests feed text to captions_sink or
 * deliver_caption_text and read the result back with caption_records. The start slot and the
 * records belong to the process, not to a StudioState, so the fixtures clean them around each
 * test.
 */
#include "studio/host/changes/captions_task.hpp"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "base/text/utf8.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// Requests name "Mic", which exists here; "Guitar" is absent on purpose, so that asking for it
// fails on the lookup.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"pulse_input_capture","name":"Mic"},
  {"id":"text_ft2_source_v2","name":"Captions"},
  {"id":"scene","name":"Main","settings":{"items":[{"id":1,"name":"Mic"},{"id":2,"name":"Captions"}]}}],
  "current_program_scene":"Main"})j";

StudioState open_state() {
  StudioState state;
  state.stage = std::make_unique<Stage>(parse(kCollection));
  return state;
}

// Everything a start with whisper needs, so that a test varies only the source. The same request
// without model_path fails with the missing model sentence.
CaptionsSet whisper_on(std::string source) {
  return CaptionsSet{.source = std::move(source), .on = true, .engine = "whisper", .model = "base",
                     .model_path = "/models/base.bin"};
}

// A recogniser that runs until stopped, with its health and its last start in reach.
struct FakeRecogniser {
  // Shared with the CaptionRecogniser handed out below: an error written here by a test is what
  // the next captions_task finds in its health check.
  std::shared_ptr<CaptionHealth> health = std::make_shared<CaptionHealth>();
  std::shared_ptr<std::atomic<int>> stops = std::make_shared<std::atomic<int>>(0);
  std::optional<CaptionsStart> started;
  void install() {
    // The start function keeps `this`, so it may be called only while the fake lives. The stop
    // function holds its own pointer to the counter and doesn't need the fake.
    set_caption_recogniser_start([this](const CaptionsStart& start) {
      started = start;
      return CaptionRecogniser{health, [stops = stops] { ++*stops; }};
    });
  }
};

class StudioCaptions : public ::testing::Test {
 protected:
  // An empty function is the state of no recogniser installed, which the last of the failing
  // requests depends on.
  void TearDown() override { set_caption_recogniser_start({}); }
};

TEST_F(StudioCaptions, AReadWhileOffShowsTheOffStatus) {
  auto state = open_state();
  auto status = captions_task(state, std::nullopt);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, parse(R"j({"access":"unsupported","on":false,"engine":null,"source":null,"text":"",
    "error":null,"clips_said":0,"sentence":{"id":0,"said":""},"done":[],"box":true})j"));
}

TEST_F(StudioCaptions, RequestsThatCannotTurnCaptionsOn) {
  struct Case {
    bool open;
    CaptionsSet request;
    std::string_view want;
  };
  // A closed Studio is reported even when the request itself is complete. No engine named gets the
  // same answer as "apple". The last case passes every check and fails only when the recogniser
  // should start.
  const Case cases[] = {
      {false, whisper_on("Mic"), "Start the Studio first."},
      {true, CaptionsSet{.source = "Mic", .on = true}, "Live captions work on a Mac for now."},
      {true, CaptionsSet{.source = "Mic", .on = true, .engine = "apple"}, "Live captions work on a Mac for now."},
      {true, CaptionsSet{.source = "Mic", .on = true, .engine = "whisper"}, "The speech model isn't downloaded yet."},
      {true, whisper_on("Guitar"), "There's no source called \"Guitar\"."},
      // Nothing here can listen: the request fails rather than claim captions run.
      {true, whisper_on("Mic"),
       "Captions couldn't start: speech recognition isn't available in this version."},
  };
  for (const auto& c : cases) {
    // A new state for each case, so captions left on by one couldn't hide in the next.
    StudioState state = c.open ? open_state() : StudioState{};
    auto answer = captions_task(state, c.request);
    ASSERT_FALSE(answer) << c.want;
    EXPECT_EQ(answer.error(), c.want);
    EXPECT_FALSE(state.captions.has_value()) << c.want;
  }
}

TEST_F(StudioCaptions, TurningOnRecordsTheTrimmedSourceAndAskChangesNothing) {
  FakeRecogniser fake;
  fake.install();
  auto state = open_state();
  // The spaces and the tab are cut before the source is looked up: "  Mic \t" becomes "Mic" in the
  // status and in what the recogniser is given.
  auto on = captions_task(state, whisper_on("  Mic \t"));
  ASSERT_TRUE(on) << on.error();
  EXPECT_EQ((*on)["on"], true);
  EXPECT_EQ((*on)["engine"], "whisper");
  EXPECT_EQ((*on)["source"], "Mic");
  ASSERT_TRUE(fake.started);
  EXPECT_EQ(fake.started->source, "Mic");
  EXPECT_EQ(fake.started->model_path, "/models/base.bin");

  // `ask` wins over `on`: the request says off, yet captions stay on and the recogniser isn't
  // stopped.
  auto asked = captions_task(state, CaptionsSet{.on = false, .ask = true});
  ASSERT_TRUE(asked) << asked.error();
  EXPECT_EQ((*asked)["on"], true);
  EXPECT_EQ(*fake.stops, 0);

  // The generation has to grow on a stop, or text still on its way from the stopped recogniser
  // would be accepted.
  const auto before = state.captions_generation;
  auto off = captions_task(state, CaptionsSet{.on = false});
  ASSERT_TRUE(off) << off.error();
  EXPECT_EQ((*off)["on"], false);
  EXPECT_EQ((*off)["source"], nullptr);
  EXPECT_EQ(*fake.stops, 1);
  EXPECT_GT(state.captions_generation, before);
}

TEST_F(StudioCaptions, ARecogniserThatFailedStopsCaptionsAndLeavesItsError) {
  FakeRecogniser fake;
  fake.install();
  auto state = open_state();
  ASSERT_TRUE(captions_task(state, whisper_on("Mic")));
  {
    // Locked as a recogniser's own thread would do it; the scope ends before captions_task runs
    // its health check.
    std::lock_guard lock(fake.health->lock);
    fake.health->error = "The microphone went away.";
  }
  // The read itself succeeds. The failure shows in the status as captions off plus the error,
  // which is set after the stop has emptied the records.
  auto status = captions_task(state, std::nullopt);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ((*status)["on"], false);
  EXPECT_EQ((*status)["error"], "The microphone went away.");
  EXPECT_EQ(*fake.stops, 1);

  // Turning on again while the Studio is closed fails and keeps captions off.
  state.stage.reset();
  EXPECT_EQ(captions_task(state, whisper_on("Mic")).error(), "Start the Studio first.");
  EXPECT_FALSE(state.captions.has_value());
}

class CaptionsSinkTest : public StudioCaptions {
 protected:
  void SetUp() override {
    // The records don't hang on a particular state, so stopping a throwaway one empties them.
    StudioState fresh;
    stop_captions(fresh);  // the records are the process's: start each test from empty ones
  }
  CaptionLineState sink;
};

TEST_F(CaptionsSinkTest, AClipRequestHeardAgainInTheFinalTextCountsOnce) {
  struct Step {
    std::string_view text;
    bool final;
    std::uint64_t clips;
  };
  // A bare "clip" counts nothing; followed by "that" or "it" it does, whatever the case or
  // punctuation. The first sentence counts 1 in its partial text and stays at 1 when the final
  // text repeats it. The second counts "clip it" early (2), and its final text holds two requests,
  // so only the new one is added (3).
  const Step steps[] = {
      {"okay CLIP", false, 0},
      {"okay CLIP, that!", false, 1},
      {"Okay clip that.", true, 1},
      {"clip it", false, 2},
      {"clip it and then clip   that", true, 3},
      {"   ", true, 3},
  };
  for (const auto& step : steps) {
    captions_sink(sink, std::string(step.text), step.final, 1000);
    EXPECT_EQ(caption_records().clips_said, step.clips) << step.text;
  }
  // Three final texts use up the ids 0, 1 and 2, so the next sentence is 3, while only 0 and 1
  // have lines.
  const auto records = caption_records();
  // The sentence of only spaces moved the count on and left no line.
  EXPECT_EQ(records.sentence_id, 3U);
  ASSERT_EQ(records.done.size(), 2U);
  EXPECT_EQ(records.done[0].id, 0U);
  EXPECT_EQ(records.done[0].text, "Okay clip that.");
  EXPECT_EQ(records.done[1].id, 1U);
  EXPECT_EQ(records.done[1].at, 1000);
}

TEST_F(CaptionsSinkTest, PartialTextsShowAfterTheLineAndTheLongLineKeepsItsNewestWords) {
  captions_sink(sink, "Hello  there", true, 1);
  captions_sink(sink, "how", false, 2);
  EXPECT_EQ(caption_records().text, "Hello there how");
  EXPECT_EQ(caption_records().sentence_said, "how");
  // A partial text replaces the one before it: the result is "Hello there how are", not "Hello
  // there how how are".
  captions_sink(sink, "how are", false, 3);
  EXPECT_EQ(caption_records().text, "Hello there how are");
  captions_sink(sink, "how are you", true, 4);
  EXPECT_EQ(sink.line, "Hello there how are you");

  CaptionLineState long_line;
  std::string words;
  // Twenty words of five letters and a space make 120 characters, over the limit of 90. Fifteen
  // whole words fit (15 * 5 + 14 = 89), and the cut must fall between words, at the old end.
  for (int k = 0; k < 20; ++k) words += "word" + std::to_string(k % 10) + " ";  // 120 characters
  captions_sink(long_line, words, true, 5);
  const auto shown = caption_records().text;
  EXPECT_LE(base::count_chars(shown), kCaptionLineChars);
  EXPECT_TRUE(shown.starts_with("word")) << shown;
  EXPECT_TRUE(shown.ends_with("word9")) << shown;
}

TEST_F(CaptionsSinkTest, TheFinishedLinesKeepTheNewestFifty) {
  // The ids run from 0 to 50; the 51st line pushes out id 0, which leaves 1 to 50.
  for (int k = 0; k < 51; ++k) captions_sink(sink, "line " + std::to_string(k), true, k);
  const auto records = caption_records();
  ASSERT_EQ(records.done.size(), kKeptCaptionLines);
  EXPECT_EQ(records.done.front().id, 1U);
  EXPECT_EQ(records.done.back().id, 50U);
}

TEST_F(CaptionsSinkTest, TextFromStoppedCaptionsNeverReachesTheNewOnes) {
  FakeRecogniser fake;
  fake.install();
  auto state = open_state();
  ASSERT_TRUE(captions_task(state, whisper_on("Mic")));
  // Copied now, because the restart overwrites `started`.
  const auto old = fake.started->generation;
  ASSERT_TRUE(captions_task(state, whisper_on("Mic")));  // a restart: the next generation
  const auto now = fake.started->generation;
  ASSERT_NE(old, now);
  deliver_caption_text(state, "from before", true, old);
  EXPECT_TRUE(caption_records().done.empty());
  deliver_caption_text(state, "from now", true, now);
  ASSERT_EQ(caption_records().done.size(), 1U);
  EXPECT_EQ(caption_records().done[0].text, "from now");
  auto status = captions_task(state, std::nullopt);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ((*status)["text"], "from now");
  EXPECT_EQ((*status)["done"][0]["text"], "from now");
}

}  // namespace
}  // namespace corvalith::studio
