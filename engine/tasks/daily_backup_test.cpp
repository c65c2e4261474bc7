#include "engine/tasks/daily_backup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "base/testing/log_capture.hpp"
#include "base/time.hpp"
#include "engine/handoffs/cloud_backup.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/backup/backup_list.hpp"

namespace corvalith::engine {
namespace {

TEST(DailyBackupDue, ADayOldOrNoneIsDueAndAFutureOneIsFresh) {
  constexpr std::int64_t kNow = 1'800'000'000'000;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::optional<std::int64_t> newest;
    std::int64_t now;
    bool due;
  };
  // The cases sit on both sides of the limit, one millisecond apart. From kMin to kMax the age is
  // 2^64 - 1, which fits in unsigned arithmetic but would overflow a signed one; the reverse pair
  // counts as a future backup before any subtraction.
  const Case cases[] = {
      {std::nullopt, kNow, true},
      {kNow - 86'399'999, kNow, false},
      {kNow - 86'400'000, kNow, true},
      {kNow + 1, kNow, false},  // the clock was set back
      {kMin, kMax, true},       // no overflow
      {kMax, kMin, false},
  };
  for (const auto& c : cases) EXPECT_EQ(daily_backup_due(c.newest, c.now), c.due) << c.newest.value_or(-1);
}

struct CountedChecks : CloudBackup {
  int started = 0;
  void start_cloud_backup_task(EngineRef) override { ++started; }
};

class DailyBackup : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The base goes first, since the next line already uses engine_.
    testing::EngineTest::SetUp();
    engine_->handoffs().put<CloudBackup>(checks_);
  }
  std::shared_ptr<CountedChecks> checks_ = std::make_shared<CountedChecks>();

  // A listing that fails marks the test as failed but still gives an empty list, so the caller can
  // go on to its own checks.
  std::vector<store::BackupInfo> backups() {
    auto list = store::list_backups(dir_.path());
    EXPECT_TRUE(list) << store::to_text(list.error());
    return list ? *list : std::vector<store::BackupInfo>{};
  }
};

TEST_F(DailyBackup, TakesOneWhenNoneIsThereAndWaitsADayForTheNext) {
  base::testing::LogCapture log("corvalith_engine::backups");
  const std::int64_t now = base::now_unix_ms();
  EXPECT_EQ(run(daily_backup_pass(engine_, now)), DailyBackupPass::taken);
  auto list = backups();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].reason, "daily");
  EXPECT_TRUE(log.contains("info took the daily backup")) << ::testing::PrintToString(log.lines());

  // Counted from the backup's own timestamp and not from now, as the two can differ: one
  // millisecond short of a day is still fresh, and the full day is due.
  EXPECT_EQ(run(daily_backup_pass(engine_, list[0].created_at + kDailyBackupAgeMs - 1)), DailyBackupPass::fresh);
  EXPECT_EQ(backups().size(), 1u);
  EXPECT_EQ(checks_->started, 1);  // a fresh backup starts no cloud check
  EXPECT_EQ(run(daily_backup_pass(engine_, list[0].created_at + kDailyBackupAgeMs)), DailyBackupPass::taken);
  EXPECT_EQ(backups().size(), 2u);
  EXPECT_EQ(checks_->started, 2);
}

TEST_F(DailyBackup, ABackupOfAnyKindPostponesIt) {
  ASSERT_TRUE(engine_->store().backup_database("manual"));
  EXPECT_EQ(run(daily_backup_pass(engine_, base::now_unix_ms())), DailyBackupPass::fresh);
  EXPECT_EQ(backups().size(), 1u);
}

TEST_F(DailyBackup, AFolderThatRefusesTheBackupIsLoggedAndTriedAgainLater) {
  base::testing::LogCapture log("corvalith_engine::backups");
  // A plain file where the backups folder belongs.
  std::ofstream(dir_.path() / "backups") << "not a folder";
  EXPECT_EQ(run(daily_backup_pass(engine_, base::now_unix_ms())), DailyBackupPass::failed);
  EXPECT_EQ(log.count("warning couldn't take the daily backup; trying again in an hour err="), 1u)
      << ::testing::PrintToString(log.lines());
  EXPECT_FALSE(log.contains("took the daily backup"));
  EXPECT_EQ(checks_->started, 0);
}

}  // namespace
}  // namespace corvalith::engine
