/*
 * Checks how marker labels are cleaned, how the offset is worked out at its edges, how unknown
 * stored texts are read, and that the table stays at 20,000 rows. The tests use the StoreTest
 * fixture directly, and the second one goes on with the same table until it empties it for the
 * trimming check.
 */
#include "store/tables/events/markers.hpp"

#include <gtest/gtest.h>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;
using Markers = testing::StoreTest;

TEST_F(Markers, MarkerLabelsAreCleaned) {
  struct Case {
    std::string label, want;
  };
  // The cases cover the cut at 200 characters, a control character inside the text, a label of
  // nothing but control characters, and blanks at both ends.
  const Case cases[] = {{std::string(250, 'x'), std::string(200, 'x')}, {"a\nb", "a b"}, {"\t\r\n", ""}, {"  y  ", "y"}};
  for (const auto& c : cases) EXPECT_EQ(clean_marker_label(c.label), c.want);
}

TEST_F(Markers, MarkersKeepTheirStreamOffsetAndTheNewest20000) {
  // A start of 0 makes the offset equal to the current time, which is surely above 0.
  auto live = insert_marker(db(), core::MomentKind::Raid, "raid!", Platform::Twitch, 0, false);
  ASSERT_TRUE(live);
  EXPECT_GT(*live->offset_ms, 0);
  auto idle = insert_marker(db(), core::MomentKind::Manual, "m", std::nullopt, std::nullopt, true);
  EXPECT_EQ(idle->offset_ms, std::nullopt);
  // This start lies far in the future, so the offset is held at 0.
  auto early = insert_marker(db(), core::MomentKind::Clip, "c", std::nullopt, INT64_MAX / 2, false);
  EXPECT_EQ(early->offset_ms, 0);
  ASSERT_TRUE(mark_marker_clipped(db(), live->id));
  ASSERT_TRUE(mark_marker_clipped(db(), 999));
  // Its time of 0 sorts it before the three real markers, so it is element 0 below and the raid
  // marker element 1.
  run("INSERT INTO markers(at, kind, label, platform) VALUES (0, 'mystery', 'odd', 'myspace')");
  auto list = list_markers_since(db(), 0, 10);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0].kind, core::MomentKind::Manual);  // unknown texts read as manual, no platform
  EXPECT_EQ((*list)[0].platform, std::nullopt);
  EXPECT_TRUE((*list)[1].clip);
  EXPECT_EQ((*list)[1].platform, Platform::Twitch);
  EXPECT_EQ(to_text(delete_marker(db(), 999).error()), "marker not found");

  // Fills the table with ids 101 to 20100, exactly 20,000 rows. The next insert gets 20101 and
  // pushes out id 101, so the count stays the same and the lowest id becomes 102.
  run("DELETE FROM markers; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO markers(id, at, kind, label) SELECT i + 100, i, 'manual', '' FROM n");
  auto next = insert_marker(db(), core::MomentKind::Manual, "", std::nullopt, std::nullopt, false);
  EXPECT_EQ(next->id, 20101);
  EXPECT_EQ(number("SELECT COUNT(*) FROM markers"), 20000);
  EXPECT_EQ(number("SELECT MIN(id) FROM markers"), 102);
}

}  // namespace
}  // namespace corvalith::store
