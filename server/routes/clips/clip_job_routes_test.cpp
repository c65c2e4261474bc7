// The captions request and the clip job routes on the real server at
// 127.0.0.1, called with curl, with FFmpeg reading real clips. The Studio here
// records into the clips folder and has no speech recognition, as on this system.
#include "server/routes/clips/clip_job_routes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "base/json/json.hpp"
#include "engine/clips/clip_jobs.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records `recording` into `folder`; hears nothing: it has no recogniser.
class RecordingStudio final : public studio::StudioHost {
 public:
  RecordingStudio(fs::path folder, fs::path recording) : folder_(std::move(folder)), recording_(std::move(recording)) {}
  std::string debug_form() const override { return "RecordingStudio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  // Only the recording folder differs from the default settings. The clip library takes its folder
  // from here.
  studio::HostTask<studio::StudioSettings> settings() override {
    auto s = studio::studio_settings_default();
    s.record_folder = folder_.string();
    co_return s;
  }
  // Always reports a recording in progress, so its file counts as in use: the library doesn't list
  // it, and requests for it get 409.
  studio::HostTask<json::Value> recording_status() override {
    co_return json::Value{{"active", true}, {"file", recording_.string()}};
  }

 private:
  fs::path folder_;
  fs::path recording_;
};

// Runs the routes on the server of CoreRoutesTest with a RecordingStudio in the engine, so the
// tests decide which clips exist by writing into folder_.
class ClipJobRoutesTest : public CoreRoutesTest {
 protected:
  void SetUp() override {
    CoreRoutesTest::SetUp();
    fs::create_directories(folder_);
    engine::set_studio_host(*engine_, std::make_shared<RecordingStudio>(folder_, folder_ / "rec.mp4"));
    fs::create_directories(dir_.path() / "models");
    // The file holds just the word "model". No test here gets as far as recognising speech with
    // it.
    std::ofstream(dir_.path() / "models" / "ggml-base-q5_1.bin") << "model";
  }
  // Sound only, 8 kHz silence: quick to make at any length.
  void make_clip(const std::string& name, const std::string& seconds) {
    // The name goes through shell_quoted because the command is run as text and clip names may
    // contain spaces, as in "Highlights 3.mp4".
    const auto made =
        run_command("ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i anullsrc=r=8000:cl=mono -t " + seconds +
                    " -c:a aac " + shell_quoted((folder_ / name).string()));
    // A failed ASSERT only leaves this helper, so the test itself goes on and fails further down
    // as well.
    ASSERT_EQ(made.status, 0) << made.output;
  }
  testing::SchemaSource openapi() { return testing::served_openapi(base_, server_.shared->sessions.token()); }
  // Besides status and code, the body is checked against the ApiError schema that the running
  // server publishes.
  void expect_error(const Answer& a, int status, const std::string& code) {
    EXPECT_EQ(a.status, status) << a.text;
    EXPECT_EQ(a.body["error"]["code"], code) << a.text;
    EXPECT_TRUE(testing::body_matches_schema(openapi(), "ApiError", a.text));
  }
  // Bounded: until the job has ended.
  Answer ended(const std::string& id) {
    // Asks every 100 ms, at most 1200 times, which is about two minutes of waiting. An answer
    // other than 200 ends it at once. If the time runs out, the last answer is returned with the
    // job still unfinished, so callers have to check the state.
    Answer a;
    for (int i = 0; i < 1200; ++i) {
      a = call("GET", "/clips/jobs/" + id);
      const auto state = a.body.value("state", std::string());
      if (a.status != 200 || (state != "queued" && state != "running")) break;
      std::this_thread::sleep_for(100ms);
    }
    return a;
  }

  // Built from the base class's dir_, which exists before this member is initialised.
  fs::path folder_ = dir_.path() / "recordings";
};

// Follows one job through its whole life: accepted as queued, failed for want of speech
// recognition, unchanged by a late cancel, then dismissed and gone.
TEST_F(ClipJobRoutesTest, WithoutSpeechRecognitionTheAcceptedJobEndsWithNoCaptions) {
  make_clip("Highlights 3.mp4", "2");
  make_clip("rec.mp4", "1");
  // The Studio's recording folder is the library; what it records now isn't listed.
  const Answer listed = call("GET", "/clips");
  ASSERT_EQ(listed.status, 200) << listed.text;
  EXPECT_EQ(listed.body["folder"], folder_.string());
  EXPECT_EQ(listed.body["ffmpeg_ready"], true);
  ASSERT_EQ(listed.body["clips"].size(), 1U) << listed.text;
  EXPECT_EQ(listed.body["clips"][0]["id"], "Highlights 3.mp4");
  EXPECT_EQ(listed.body["clips"][0]["has_captions"], false);
  // Sound only: no picture facts.
  const Answer facts = call("GET", "/clips/Highlights%203.mp4");
  ASSERT_EQ(facts.status, 200) << facts.text;
  EXPECT_EQ(facts.body["has_audio"], true);
  EXPECT_EQ(facts.body["has_video"], false);
  EXPECT_TRUE(facts.body["width"].is_null() && facts.body["fps"].is_null()) << facts.text;
  // Encoded sound needn't be exactly as long as asked, so 1900 to 2100 ms will do.
  EXPECT_NEAR(facts.body["duration_ms"].get<double>(), 2000.0, 100.0);
  expect_error(call("GET", "/clips/rec.mp4"), 409, "clip_in_use");

  const Answer accepted = call("POST", "/clips/Highlights%203.mp4/captions");
  ASSERT_EQ(accepted.status, 202) << accepted.text;
  EXPECT_EQ(accepted.body["kind"], "captions");
  EXPECT_EQ(accepted.body["label"], "Captions for Highlights 3");
  // The answer shows the job as it was when queued, so progress is 0 and there is no finish time
  // yet, whatever the job does in the meantime.
  EXPECT_EQ(accepted.body["state"], "queued");
  EXPECT_EQ(accepted.body["progress"], 0);
  EXPECT_FALSE(accepted.body.contains("finished"));
  const std::string id = accepted.body["id"].get<std::string>();

  const Answer failed = ended(id);
  ASSERT_EQ(failed.status, 200) << failed.text;
  EXPECT_EQ(failed.body["state"], "failed");
  // The extra parentheses around the expected value keep the commas in its braces from splitting
  // the macro's arguments.
  EXPECT_EQ(
      failed.body["error"],
      (json::Value{{"hint", "Download a speech model in Settings, Studio, then try again."},
                   {"message", "No captions could be made: nothing was said, or no speech model is downloaded."}}));
  EXPECT_TRUE(failed.body.contains("finished"));
  // A failed job must leave no caption file behind, because an existing one would make the next
  // request a conflict.
  EXPECT_FALSE(fs::exists(folder_ / "Highlights 3.srt"));

  // A finished job: cancel leaves it as it is, dismiss takes it off the list.
  const Answer unchanged = call("POST", "/clips/jobs/" + id + "/cancel");
  EXPECT_EQ(unchanged.status, 200);
  EXPECT_EQ(unchanged.body, failed.body);
  EXPECT_EQ(call("DELETE", "/clips/jobs/" + id).status, 204);
  for (const char* method : {"GET", "DELETE"}) expect_error(call(method, "/clips/jobs/" + id), 404, "job_not_found");
  expect_error(call("POST", "/clips/jobs/job-999/cancel"), 404, "job_not_found");
}

// Each clip is refused for a different reason before a job is made, so the reason arrives in the
// answer itself and not in a failed job.
TEST_F(ClipJobRoutesTest, AClipThatCantHaveCaptionsMadeIsRefusedAndNoJobIsMade) {
  make_clip("a.mp4", "1");
  make_clip("rec.mp4", "1");
  // 901 seconds is one second over a quarter of an hour, and is refused as too long.
  make_clip("long.mp4", "901");
  // The caption file is empty and still counts as a conflict: that it exists is enough.
  std::ofstream(folder_ / "done.srt") << "";
  make_clip("done.mp4", "1");
  // Even a folder with the caption file's name is in the way.
  fs::create_directories(folder_ / "odd.srt");
  make_clip("odd.mp4", "1");
  std::ofstream(folder_ / "text.mp4") << "not a clip";
  struct Case {
    const char* id;
    int status;
    const char* code;
  };
  // gone.mp4 and notes.txt are never created. text.mp4 does exist, but what is in it can't be read
  // as a clip, hence 422 and not 404.
  const Case cases[] = {
      {"gone.mp4", 404, "clip_not_found"},    {"notes.txt", 404, "clip_not_found"}, {"rec.mp4", 409, "clip_in_use"},
      {"done.mp4", 409, "conflict"},          {"odd.mp4", 409, "conflict"},         {"text.mp4", 422, "not_a_clip"},
      {"long.mp4", 422, "captions_too_long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    expect_error(call("POST", std::string("/clips/") + c.id + "/captions"), c.status, c.code);
  }
  EXPECT_EQ(engine::count_active_clip_jobs(engine_->clip_jobs()), 0U);
  // The count above covers active jobs only. The empty list also rules out a job that was made and
  // had already failed.
  EXPECT_TRUE(engine_->clip_jobs().list.get().empty());
}

}  // namespace
}  // namespace corvalith::server
