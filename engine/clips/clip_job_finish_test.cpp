/*
 * Checks finish_clip_job on a list of two running jobs, reading the result from the copy that
 * get() gives and, for the failed job, through its JSON form. The tests cover which end state
 * completes the progress, the clearing of an old output when two jobs share an id, and an id that
 * matches no job.
 */
#include "engine/clips/clip_job_finish.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The progress values 0.4 and 0.7 differ from both 0 and 1, so a kept progress can be told from a
// reset or completed one; only j1 has an old output to replace or clear.
std::vector<ClipJob> two_jobs() {
  return {{.id = "j1", .kind = ClipJobKind::Trim, .state = ClipJobState::Running, .progress = 0.4F,
           .output = "old.mp4", .started = 10},
          {.id = "j2", .kind = ClipJobKind::Upload, .state = ClipJobState::Running, .progress = 0.7F, .started = 11}};
}

TEST(ClipJobFinish, DoneCompletesTheProgressAndFailedKeepsIt) {
  ClipJobList jobs(two_jobs());
  // This time and the one read after the call bracket the finished stamp, so no fixed clock is
  // needed.
  const auto before = now_ms();
  finish_clip_job(jobs, "j1", ClipJobState::Done, "clip trimmed.mp4", std::nullopt);
  finish_clip_job(jobs, "j2", ClipJobState::Failed, std::nullopt,
                  ClipJobError{.message = "YouTube refused the upload.", .hint = "Sign in again."});
  const auto list = jobs.get();
  EXPECT_EQ(list[0].state, ClipJobState::Done);
  EXPECT_EQ(list[0].progress, 1.0F);
  EXPECT_EQ(list[0].output, "clip trimmed.mp4");
  ASSERT_TRUE(list[0].finished);
  EXPECT_GE(*list[0].finished, before);
  EXPECT_LE(*list[0].finished, now_ms());

  const auto failed = clip_job_to_json(list[1]);
  EXPECT_EQ(failed["state"], "failed");
  EXPECT_FLOAT_EQ(failed["progress"].get<float>(), 0.7F);
  EXPECT_EQ(failed["error"], (json::Value{{"hint", "Sign in again."}, {"message", "YouTube refused the upload."}}));
  EXPECT_TRUE(failed.contains("finished"));
}

TEST(ClipJobFinish, AnAbsentOutputClearsTheOldOneAndOnlyTheFirstJobOfTheIdChanges) {
  auto start = two_jobs();
  // Both jobs now carry "j1"; start stays outside the list as the unchanged copy to compare the
  // second job with.
  start[1].id = "j1";
  ClipJobList jobs(start);
  finish_clip_job(jobs, "j1", ClipJobState::Cancelled, std::nullopt,
                  ClipJobError{.message = "The job was cancelled.", .hint = ""});
  const auto list = jobs.get();
  EXPECT_EQ(list[0].state, ClipJobState::Cancelled);
  EXPECT_EQ(list[0].output, std::nullopt);
  EXPECT_EQ(list[0].progress, 0.4F);
  EXPECT_EQ(list[1], start[1]);
}

TEST(ClipJobFinish, AnIdNoJobCarriesChangesNothing) {
  ClipJobList jobs(two_jobs());
  // Ids match exactly, case included, so "J1" doesn't find "j1".
  finish_clip_job(jobs, "J1", ClipJobState::Done, "x.mp4", std::nullopt);
  EXPECT_EQ(jobs.get(), two_jobs());
}

}  // namespace
}  // namespace corvalith::engine
