/*
 * Checks the two forms of the identity key, the cap on the report's lists, and how conflicts split
 * into replaced and kept.
 */
#include "store/import/import_report.hpp"

#include <gtest/gtest.h>

namespace corvalith::store {
namespace {

TEST(ImportReport, IdentityKeys) {
  // The id wins when both are given, and the login keeps its case.
  EXPECT_EQ(import_identity_key(std::string("42"), "Ann"), "id:42");
  EXPECT_EQ(import_identity_key(std::nullopt, "Ann"), "Ann");
}

TEST(ImportReport, ListsStopAtAHundredCountsGoOn) {
  ImportReport r;
  // Labels run from x0 to x100, one entry past the limit, so x99 is the last one listed.
  for (int i = 0; i < 101; ++i) note_skipped_entry(r, "x" + std::to_string(i), "It has no name.");
  EXPECT_EQ(r.skipped_count, 101u);
  ASSERT_EQ(r.skipped.size(), 100u);
  EXPECT_EQ(r.skipped.back().label, "x99");
  note_conflict(r, "a", "Corvalith has 5, StreamElements has 7.", true);
  note_conflict(r, "b", "You already have a timer called b.", false);
  EXPECT_EQ(r.conflict_count, 2u);
  EXPECT_EQ(r.replaced_count, 1u);
  EXPECT_EQ(r.kept_count, 1u);
  EXPECT_EQ(r.conflicts[1], (ImportReportEntry{"b", "You already have a timer called b."}));
}

}  // namespace
}  // namespace corvalith::store
