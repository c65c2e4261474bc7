/*
 * Checks that a saved alert queue reads back equal, and how the two media deletions differ when
 * the id has no row.
 */
#include "engine/jobs/audience/alert_queue_jobs.hpp"

#include <gtest/gtest.h>

#include "engine/testing/test_engine.hpp"
#include "store/tables/alerts/alert_queue.hpp"

namespace corvalith::engine {
namespace {

class AlertQueueJobs : public testing::EngineTest {};

TEST_F(AlertQueueJobs, TheSavedQueueIsTheOneReadAtTheNextStart) {
  core::AlertQueue queue;
  queue.paused = true;
  queue.tuning.gap_ms = 900;
  ASSERT_TRUE(run(save_alert_queue_job(*engine_, queue)));
  auto stored = store::load_alert_queue(engine_->store());
  // Two checks are needed: the read must succeed, and it must have found a saved queue.
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(**stored, queue);
}

TEST_F(AlertQueueJobs, DeletingMediaThatIsntThere) {
  auto one = run(delete_media_job(*engine_, "gone"));
  ASSERT_FALSE(one);
  EXPECT_EQ(to_text(one.error()), "media not found");
  // Both ids are missing, so the first failure must not end the run.
  run(delete_media_list_job(*engine_, {"gone", "also-gone"}));  // answers nothing, fails nothing
}

}  // namespace
}  // namespace corvalith::engine
