/*
 * Runs the jobs on a test engine and checks the rows, files and log lines they leave behind. Most
 * cases write through a job and read back through the store directly, or the other way round, so
 * that a mistake shared by a reading and a writing job would still show. The cases centre on the
 * edges: missing rows, text that isn't JSON, repeated calls and ids that don't exist.
 */
#include "engine/jobs/one_call_jobs.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/testing/log_capture.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/backup/backup_list.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {
namespace {

class OneCallJobs : public testing::EngineTest {};

TEST_F(OneCallJobs, ASettingReadAsJsonIsNoneWithoutARowAndAnErrorWhenItIsntJson) {
  auto none = run(read_setting_json_job(*engine_, "tips"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "tips", R"({"page":true})"));
  auto some = run(read_setting_json_job(*engine_, "tips"));
  // The first test is for the job and the second for the row; only then may the value be reached
  // with two dereferences.
  ASSERT_TRUE(some && *some);
  EXPECT_TRUE((**some).at("page").get<bool>());
  // An object that is opened but not closed can't be parsed. The store's error must arrive wrapped
  // in an EngineError and still count as a decoding failure.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "tips", "{"));
  auto bad = run(read_setting_json_job(*engine_, "tips"));
  ASSERT_FALSE(bad);
  ASSERT_TRUE(bad.error().is<EngineError::Store>());
  EXPECT_TRUE(store::is_decoding_failure(bad.error().as<EngineError::Store>()->error));
}

TEST_F(OneCallJobs, SetupDoneTwiceKeepsOneRow) {
  ASSERT_TRUE(run(mark_setup_done_job(*engine_)));
  ASSERT_TRUE(run(mark_setup_done_job(*engine_)));
  auto stored = read_setting(engine_->store(), "setup_done");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, std::optional<std::string>("true"));
}

TEST_F(OneCallJobs, TheTipPageAndTheRecapAreStoredWithSortedMembersAndTheTipPageComesDown) {
  // The members are added in an order that isn't sorted, so the expected text can't come from
  // insertion order.
  json::Value recap = json::Value::object();
  recap["summary"] = "Great stream";
  recap["started_at"] = 1;
  recap["at"] = 2;
  ASSERT_TRUE(run(keep_recap_job(*engine_, recap)));
  EXPECT_EQ(read_setting(engine_->store(), "smart_recap").value(),
            std::optional<std::string>(R"({"at":2,"started_at":1,"summary":"Great stream"})"));

  json::Value page = json::Value::object();
  page["webhooks"] = nullptr;
  page["title"] = "Tips";
  page["page_url"] = nullptr;
  ASSERT_TRUE(run(save_tips_job(*engine_, page)));
  EXPECT_EQ(read_setting(engine_->store(), "tips").value(),
            std::optional<std::string>(R"({"page_url":null,"title":"Tips","webhooks":null})"));
  ASSERT_TRUE(run(delete_tips_job(*engine_)));
  // The second deletion finds no row and must succeed all the same.
  ASSERT_TRUE(run(delete_tips_job(*engine_)));
  EXPECT_EQ(read_setting(engine_->store(), "tips").value(), std::nullopt);
}

TEST_F(OneCallJobs, TheAccountDocumentIsKeptAsItIsAndSigningOutLeavesNull) {
  json::Value account = json::Value::object();
  account["plan"] = "pro";
  account["devices"] = json::Value::array({1, 2});
  ASSERT_TRUE(run(save_setting_value_job(*engine_, "corvalith_account", account)));
  auto back = run(read_setting_json_job(*engine_, "corvalith_account"));
  ASSERT_TRUE(back && *back);
  EXPECT_EQ(**back, account);
  // Saving null overwrites the row with the text null and doesn't delete it, unlike taking down
  // the tip page, after which there is no row.
  ASSERT_TRUE(run(save_setting_value_job(*engine_, "corvalith_account", nullptr)));
  EXPECT_EQ(read_setting(engine_->store(), "corvalith_account").value(), std::optional<std::string>("null"));
}

TEST_F(OneCallJobs, ARestoreOfABackupThatIsntThereKeepsTheEarlierChoice) {
  ASSERT_TRUE(engine_->store().backup_database("manual"));
  auto list = store::list_backups(dir_.path());
  ASSERT_TRUE(list && list->size() == 1);
  ASSERT_TRUE(run(stage_backup_restore_job(dir_.path(), list->front().id)));
  // The failed call must leave the marker file alone, so the id staged just before is still in it.
  auto missing = run(stage_backup_restore_job(dir_.path(), "no-such-backup"));
  ASSERT_FALSE(missing);
  std::ifstream marker(dir_.path() / store::kRestoreMarkerFile);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string staged((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
  EXPECT_EQ(staged, list->front().id);
}

TEST_F(OneCallJobs, AGoalThatIsntThereIsNotFound) {
  // The error's text is the store's message with nothing added by the job.
  auto adjusted = run(adjust_goal_job(*engine_, "no-goal", 5));
  ASSERT_FALSE(adjusted);
  EXPECT_EQ(to_text(adjusted.error()), "goal not found");
}

TEST_F(OneCallJobs, UnendedHealthRecordsAreClosedAndAHistoryThatDoesntReadIsLogged) {
  EXPECT_TRUE(run(close_unended_stream_health_job(*engine_)));  // no history: nothing to do
  store::StreamHealthRecord live;
  live.id = "s1";
  live.live = true;
  ASSERT_TRUE(store::save_stream_health_record(engine_->store(), live));
  // Goes through the logging wrapper, which returns nothing, so success is read off the stored
  // record: it is no longer live and is marked as ended uncleanly.
  run(close_unended_stream_health(engine_));
  auto list = store::list_stream_health_records(engine_->store(), 5);
  ASSERT_TRUE(list && list->size() == 1);
  EXPECT_TRUE((*list)[0].unclean_end);
  EXPECT_FALSE((*list)[0].live);

  // The capture starts after the successful run, and the history is then replaced with broken
  // JSON, so the one warning counted comes from the last call.
  base::testing::LogCapture log("corvalith_engine");
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "stream_health_history", "{"));
  run(close_unended_stream_health(engine_));
  EXPECT_EQ(log.count("warning couldn't update unended stream health record error="), 1u)
      << ::testing::PrintToString(log.lines());
}

TEST_F(OneCallJobs, AMarkerIsAddedAndMarkingOneThatIsGoneStillSucceeds) {
  auto marker = run(add_marker_job(*engine_, core::MomentKind::Manual, "here", core::Platform::Twitch, 1'000, false));
  ASSERT_TRUE(marker);
  ASSERT_TRUE(run(mark_marker_clipped_job(*engine_, marker->id)));
  // No marker has this id, as only one was added; marking it must succeed without touching the one
  // that is there.
  EXPECT_TRUE(run(mark_marker_clipped_job(*engine_, marker->id + 100)));
  auto since = run(load_markers_since(*engine_, 0));
  ASSERT_TRUE(since && since->size() == 1);
  // The marker was added with clip false, so true here shows that the marking was stored.
  EXPECT_TRUE((*since)[0].clip);
}

}  // namespace
}  // namespace corvalith::engine
