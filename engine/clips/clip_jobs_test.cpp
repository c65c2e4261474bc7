/*
 * Exercises the job list without running any task: records are created directly and ended with
 * finish_clip_job. The tests cover numbering and the dropping of old records, the clamping of
 * progress, and which jobs cancel and dismiss act on.
 */
#include "engine/clips/clip_jobs.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::engine {
namespace {

TEST(ClipJobs, IdsCountFromOneAndOnlyFinishedRecordsMakeRoom) {
  ClipJobs jobs;
  // Stays queued for the whole test, so the oldest record is one that may not be dropped.
  auto [first, cancel] = create_clip_job(jobs, ClipJobKind::Captions, "Captions for a");
  EXPECT_EQ(first.id, "job-1");
  EXPECT_EQ(first.state, ClipJobState::Queued);
  EXPECT_EQ(first.progress, 0.0F);
  EXPECT_FALSE(first.finished);
  EXPECT_GT(first.started, 0);
  // 49 more, all finished but the first.
  for (int i = 2; i <= 50; ++i) {
    auto [job, c] = create_clip_job(jobs, ClipJobKind::Trim, "t");
    finish_clip_job(jobs.list, job.id, ClipJobState::Done, std::nullopt, std::nullopt);
  }
  // The list holds exactly 50 records here, so this is the first call that goes over the limit: 51
  // records, of which job-2 is the oldest finished.
  auto [fifty_first, c51] = create_clip_job(jobs, ClipJobKind::Trim, "t");
  EXPECT_EQ(fifty_first.id, "job-51");
  // The oldest finished one went; the queued first one stays.
  EXPECT_TRUE(get_clip_job(jobs, "job-1"));
  EXPECT_FALSE(get_clip_job(jobs, "job-2"));
  EXPECT_TRUE(get_clip_job(jobs, "job-3"));
  EXPECT_EQ(jobs.list.get().size(), kKeptClipJobs);
  // The two active ones are job-1 and job-51.
  EXPECT_EQ(count_active_clip_jobs(jobs), 2U);
}

TEST(ClipJobs, ProgressIsClampedAndAnUnknownIdChangesNothing) {
  ClipJobs jobs;
  const auto id = create_clip_job(jobs, ClipJobKind::Captions, "c").first.id;
  struct Case {
    float given;
    float kept;
  };
  // Values outside the range end at its nearest bound: -1 gives 0 and 7 gives 1. The last case
  // leaves 0.5 behind, which the check after the unknown id relies on.
  for (const auto& c : {Case{0.05F, 0.05F}, Case{-1.0F, 0.0F}, Case{7.0F, 1.0F}, Case{0.5F, 0.5F}}) {
    set_job_progress(jobs, id, c.given);
    EXPECT_EQ(get_clip_job(jobs, id)->progress, c.kept) << c.given;
  }
  set_job_progress(jobs, "job-9", 0.9F);
  EXPECT_EQ(get_clip_job(jobs, id)->progress, 0.5F);
}

TEST(ClipJobs, CancelRaisesOnlyAWaitingOrRunningJobsSignalAndDismissTakesOnlyFinishedOnes) {
  ClipJobs jobs;
  auto [waiting, waiting_cancel] = create_clip_job(jobs, ClipJobKind::Captions, "w");
  auto [ended, ended_cancel] = create_clip_job(jobs, ClipJobKind::Captions, "e");
  // This ends the record but leaves the signal in the map, so the unraised signal below shows that
  // cancel goes by the job's state and not by a missing signal.
  finish_clip_job(jobs.list, ended.id, ClipJobState::Failed, std::nullopt, ClipJobError{"no", "hint"});

  // The answer is the job as it is: its task turns it into cancelled.
  EXPECT_EQ(cancel_clip_job(jobs, waiting.id)->state, ClipJobState::Queued);
  EXPECT_TRUE(waiting_cancel->raised());
  EXPECT_EQ(cancel_clip_job(jobs, ended.id)->state, ClipJobState::Failed);
  EXPECT_FALSE(ended_cancel->raised());
  EXPECT_FALSE(cancel_clip_job(jobs, "job-7"));

  EXPECT_EQ(dismiss_clip_job(jobs, waiting.id), DismissOutcome::StillRunning);
  EXPECT_EQ(dismiss_clip_job(jobs, ended.id), DismissOutcome::Removed);
  // The second dismissal finds no record, since the first one took it off the list.
  EXPECT_EQ(dismiss_clip_job(jobs, ended.id), DismissOutcome::NotFound);
  EXPECT_TRUE(get_clip_job(jobs, waiting.id));
}

}  // namespace
}  // namespace corvalith::engine
