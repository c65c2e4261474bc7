/*
 * Checks that loyalty_points_of tells a stored balance of zero from a missing balance row.
 */
#include "store/tables/audience/loyalty.hpp"

#include <gtest/gtest.h>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using LoyaltyPointsOf = testing::StoreTest;

TEST_F(LoyaltyPointsOf, DifferentiatesNoRowFromZero) {
  // Both viewers exist, but only viewer 1 gets a balance row, so the second read must fail.
  run("INSERT INTO viewers(id) VALUES (1), (2); INSERT INTO loyalty_balances VALUES (1, 0, 1);");
  auto points = [&](std::int64_t id) {
    return db().with_reader_connection([&](Connection& c) { return loyalty_points_of(c, id); });
  };
  EXPECT_EQ(points(1).value(), 0);
  auto none = points(2);
  ASSERT_FALSE(none);
  EXPECT_EQ(to_text(none.error()), "database error: Query returned no rows");
}

}  // namespace
}  // namespace corvalith::store
