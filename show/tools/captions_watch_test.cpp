/*
 * Drives single captions passes over a fake Studio host and a manual clock, so the waits and
 * cooldowns are stepped through without real time passing. A test sets the scene settings, then
 * feeds in caption states; each pass publishes the captions, moves the clock and runs the watch
 * once. Results are read from the program scene, the host's counters, the saved markers, the
 * transcript file and the log. The same watch state carries over between the passes of a test, so
 * their order and time steps matter.
 */
#include "show/tools/captions_watch.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "core/speech/spoken_texts.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/testing/manual_clock.hpp"
#include "engine/transcripts/transcripts.hpp"
#include "show/markers/markers.hpp"
#include "show/rig/rig.hpp"
#include "show/testing/show_testing.hpp"

namespace corvalith::show {
namespace {

// "Gaming" is the beginning of "Gaming Cam", which lets a test show a half-spoken name that
// already matches the wrong scene.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"scene","name":"Live","settings":{"items":[]}},
  {"id":"scene","name":"Gaming","settings":{"items":[]}},
  {"id":"scene","name":"Gaming Cam","settings":{"items":[]}},
  {"id":"scene","name":"BRB","settings":{"items":[]}}],
  "current_program_scene":"Live","current_scene":"Live",
  "transitions":[],"current_transition":"Cut"})j";

// The captions say what the test sets, as a recogniser would have filled them.
class CaptionsHost final : public testing::StageHost {
 public:
  CaptionsHost() : StageHost(kCollection) {}
  void put(json::Value captions) {
    std::lock_guard lock(mutex_);
    captions_ = std::move(captions);
  }
  studio::HostTask<json::Value> captions(json::Value) override {
    std::lock_guard lock(mutex_);
    co_return captions_;
  }
  studio::HostTask<json::Value> set_recording(bool on) override {
    std::lock_guard lock(mutex_);
    recordings_.push_back(on);
    co_return json::Value{{"active", on}};
  }
  std::vector<bool> recordings() const {
    std::lock_guard lock(mutex_);
    return recordings_;
  }

 private:
  // The base class's mutex is private to it; this one guards the captions and the recording calls.
  mutable std::mutex mutex_;
  json::Value captions_ = json::Value{{"on", false}};
  std::vector<bool> recordings_;
};

struct Line {
  std::uint64_t id;
  std::int64_t at;
  std::string text;
};

class CaptionsWatchTest : public testing::ShowFixture {
 protected:
  // Set in the constructor so that the manual clock is in place before the base SetUp runs.
  CaptionsWatchTest() { clock_ = manual_; }
  void SetUp() override {
    testing::ShowFixture::SetUp();
    host_ = std::make_shared<CaptionsHost>();
    engine::set_studio_host(*engine_, host_);
    // The same start as the real task's: lines stamped up to now count as old.
    watch_.line_watermark_ms = manual_->now_unix_ms();
  }
  void settings(bool clip, bool commands, bool transcript, std::optional<std::string> brb = "BRB") {
    core::ScenesConfig scenes;
    scenes.clip_by_voice = clip;
    scenes.voice_commands = commands;
    scenes.keep_transcript = transcript;
    scenes.brb_scene = std::move(brb);
    engine_->studio().set_scenes(scenes);
  }
  // One pass `ms` after the last over captions in this state; the program scene after it.
  std::string pass(std::int64_t ms, std::uint64_t clips, std::uint64_t sentence, std::string said,
                   const std::vector<Line>& done = {}) {
    json::Value lines = json::Value::array();
    for (const auto& l : done) lines.push_back(json::Value{{"id", l.id}, {"at", l.at}, {"text", l.text}});
    host_->put(json::Value{{"on", true},
                           {"clips_said", clips},
                           {"sentence", json::Value{{"id", sentence}, {"said", std::move(said)}}},
                           {"done", std::move(lines)}});
    // The clock moves after the arguments were worked out, so a line given as now() + ms is
    // stamped with the very time of this pass, just past the earlier watermark.
    manual_->advance(ms);
    run(captions_watch_pass(*engine_, watch_));
    return program_scene(*host_);
  }
  void put_on(std::string scene) { ASSERT_TRUE(run(rig_scene_action(*engine_, Rig{}, std::move(scene)))); }
  std::vector<std::string> clip_labels() {
    std::vector<std::string> out;
    auto markers = run(list_markers(*engine_, 0));
    if (markers) {
      for (const auto& m : *markers) out.push_back(m.label);
    }
    return out;
  }
  std::int64_t now() const { return manual_->now_unix_ms(); }

  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  std::shared_ptr<CaptionsHost> host_;
  CaptionsWatch watch_;
};

// In clock time, the name changes at 700 ms, so 1400 ms is only 700 ms of quiet and the switch
// comes at 2100 ms.
TEST_F(CaptionsWatchTest, ASpokenSceneNameSwitchesOnceTheSentenceSettlesOrEnds) {
  base::testing::LogCapture log("corvalith_show::captions_watch");
  settings(false, true, false);
  EXPECT_EQ(pass(0, 0, 7, "okay switch to gaming"), "Live") << "still being said";
  EXPECT_EQ(pass(700, 0, 7, "okay switch to gaming cam"), "Live") << "it changed: the wait starts again";
  EXPECT_EQ(pass(700, 0, 7, "okay switch to gaming cam"), "Live");
  EXPECT_EQ(pass(700, 0, 7, "okay switch to gaming cam"), "Gaming Cam") << "unchanged for 1.4 s";
  put_on("Live");
  EXPECT_EQ(pass(700, 0, 7, "okay switch to gaming cam"), "Live") << "seen again: already handled";
  // Six seconds on, the 5 s cooldown is over, so only the memory of sentence 7 can be what stops
  // the finished line.
  EXPECT_EQ(pass(6000, 0, 8, "", {{7, now() + 6000, "okay switch to gaming cam"}}), "Live")
      << "the finished line of the same sentence";
  EXPECT_EQ(log.count("voice command done command=Scene(\"Gaming Cam\")"), 1U);

  EXPECT_EQ(pass(700, 0, 9, "", {{8, now() + 700, "go to gaming"}}), "Gaming") << "a finished line needs no wait";
  put_on("Live");
  // A new sentence id passes the handled check, leaving the cooldown from 700 ms earlier to refuse
  // it. The next pass comes 5700 ms after the switch and gets through.
  EXPECT_EQ(pass(700, 0, 10, "", {{9, now() + 700, "go to gaming"}}), "Live") << "5 s cooldown across sentences";
  EXPECT_EQ(pass(5000, 0, 11, "", {{10, now() + 5000, "go to gaming"}}), "Gaming");
}

TEST_F(CaptionsWatchTest, ClipThatSavesOneClipAndAnotherWithinTwentySecondsNone) {
  settings(true, false, false);
  pass(0, 3, 0, "");
  EXPECT_EQ(host_->saves.load(), 0) << "the first count read is only the baseline";
  pass(700, 5, 0, "");
  EXPECT_EQ(host_->saves.load(), 1) << "a rise of two is one clip";
  EXPECT_EQ(clip_labels(), (std::vector<std::string>{"Clip by voice"}));
  pass(10'000, 6, 0, "");
  EXPECT_EQ(host_->saves.load(), 1) << "within 20 s";
  // By now 25 s have gone by since the clip and the cooldown is over, but the count stays at 6, so
  // there is no rise to act on.
  pass(15'000, 6, 0, "");
  EXPECT_EQ(host_->saves.load(), 1) << "a refused rise is not tried again";
  pass(700, 1, 0, "");
  pass(700, 1, 0, "");
  EXPECT_EQ(host_->saves.load(), 1) << "a count that went down is the new baseline";
  // A rise from the lowered baseline of 1, some 27 s after the first clip, so it isn't held back
  // by the cooldown.
  pass(700, 2, 0, "");
  EXPECT_EQ(host_->saves.load(), 2);

  host_->put(json::Value{{"on", false}, {"clips_said", 9}});
  // The 30 s step rules out the cooldown as the reason that no clip follows. With the count
  // forgotten, 10 is a first reading and not a rise from 2.
  manual_->advance(30'000);
  run(captions_watch_pass(*engine_, watch_));
  pass(700, 10, 0, "");
  EXPECT_EQ(host_->saves.load(), 2) << "captions off forgets the count";
}

TEST_F(CaptionsWatchTest, FinishedLinesAreKeptInTheTranscriptOnlyWhenAsked) {
  settings(false, false, true);
  const std::int64_t start = now();
  // The first line is stamped exactly at the watermark, so it is left out, while the one 700 ms
  // later is kept.
  pass(700, 0, 3, "", {{1, start, "said before the watch began"}, {2, start + 700, "hello chat"}});
  pass(700, 0, 4, "", {{2, start + 700, "hello chat"}, {3, start + 1400, "welcome in"}});
  settings(false, false, false);
  pass(700, 0, 5, "", {{4, start + 2100, "said while nothing was on"}});
  settings(false, false, true);
  pass(700, 0, 6, "", {{4, start + 2100, "said while nothing was on"}, {5, start + 2800, "back"}});

  const auto folder = engine::transcripts_folder(*engine_);
  ASSERT_TRUE(folder);
  std::ifstream file(*folder / engine::transcript_day_name(start));
  std::stringstream text;
  text << file.rdbuf();
  auto line = [](std::int64_t at, std::string_view t) {
    return "{\"at\":" + std::to_string(at) + ",\"text\":\"" + std::string(t) + "\"}\n";
  };
  EXPECT_EQ(text.str(),
            line(start + 700, "hello chat") + line(start + 1400, "welcome in") + line(start + 2800, "back"));
}

TEST_F(CaptionsWatchTest, FixedCommandsRunUnlessTheProgramReadThemAloud) {
  base::testing::LogCapture log("corvalith_show::captions_watch");
  settings(false, true, false, std::nullopt);
  // One line carries two commands, and both run: the break does nothing without a scene, and
  // recording is turned on.
  EXPECT_EQ(pass(700, 0, 2, "", {{1, now() + 700, "brb, start recording"}}), "Live");
  EXPECT_TRUE(log.contains("voice command done command=Brb")) << "no break scene: nothing, and still done";
  EXPECT_EQ(host_->recordings(), (std::vector<bool>{true}));

  settings(false, true, false);
  core::remember_spoken_text("xXgamerXx says: be right back", now());
  // The earlier Brb was 700 ms ago, so its cooldown still runs; the "ignored" entry shows that the
  // echo check comes first.
  EXPECT_EQ(pass(700, 0, 3, "", {{2, now() + 700, "be right back"}}), "Live");
  EXPECT_TRUE(log.contains("voice command ignored: a viewer's message read aloud said it command=Brb"));
  // Moving the clock by the whole keep time lets the remembered text expire, so the streamer's own
  // words work again.
  EXPECT_EQ(pass(core::kSpokenTextKeepMs, 0, 4, "", {{3, now() + core::kSpokenTextKeepMs, "brb"}}), "BRB");
  // Back acts here because the program shows the configured break scene.
  EXPECT_EQ(pass(700, 0, 5, "", {{4, now() + 700, "ok I'm back"}}), "Live") << "back from the break scene";
}

}  // namespace
}  // namespace corvalith::show
