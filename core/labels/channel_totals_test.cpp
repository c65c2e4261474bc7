/*
 * Follows a total through its life: made from each kind of answer, kept through a failure, raised
 * by events, then written and read back. The times passed in differ from step to step, so a
 * wrongly moved updated_at shows.
 */
#include "core/labels/channel_totals.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

TEST(ChannelTotals, FromAnswers) {
  auto count = channel_total_from_answer(total_answer::Count{1234, true}, 50);
  // The Ok status comes from the struct's default, as a count sets none.
  EXPECT_EQ(count, (ChannelTotal{1234, TotalStatus::Ok, std::nullopt, true, false, 50}));
  auto hidden = channel_total_from_answer(total_answer::Hidden{}, 60);
  EXPECT_EQ(hidden, (ChannelTotal{std::nullopt, TotalStatus::Hidden, "hidden", false, false, 60}));
  auto na = channel_total_from_answer(total_answer::Unavailable{"needs_affiliate"}, 70);
  EXPECT_EQ(na, (ChannelTotal{std::nullopt, TotalStatus::Unavailable, "needs_affiliate", false, false, 70}));
}

TEST(ChannelTotals, FailuresAndBumps) {
  auto good = channel_total_from_answer(total_answer::Count{1234, false}, 50);
  auto failed = channel_total_failed(good, "reconnect");
  // Only status and reason differ from the good total; 50 is still the time of the poll.
  EXPECT_EQ(failed, (ChannelTotal{1234, TotalStatus::Error, "reconnect", false, false, 50}));
  // A follow seen while in error still counts; the platform's time stays.
  auto bumped = channel_total_bump(failed, 1, 99);
  ASSERT_TRUE(bumped);
  EXPECT_EQ(bumped->value, 1235u);
  EXPECT_EQ(bumped->updated_at, 50);
  EXPECT_EQ(bumped->status, TotalStatus::Error);
  // A hidden total has neither a value nor a status that allows a bump.
  EXPECT_FALSE(channel_total_bump(channel_total_from_answer(total_answer::Hidden{}, 1), 1, 99));
  EXPECT_FALSE(channel_total_bump(ChannelTotal{}, 1, 99));  // no value yet

  ChannelTotal counted{5, TotalStatus::Ok, std::nullopt, false, true, 10};
  // since_connected is set here, so the time moves from 10 to 99.
  EXPECT_EQ(channel_total_bump(counted, 2, 99)->updated_at, 99);
  // One below the maximum plus 5 would wrap to 3; the bump stops at the maximum.
  counted.value = std::numeric_limits<std::uint64_t>::max() - 1;
  EXPECT_EQ(channel_total_bump(counted, 5, 99)->value, std::numeric_limits<std::uint64_t>::max());
}

TEST(ChannelTotals, StoredForm) {
  // An unavailable total may still carry a number, and the stored form keeps both.
  ChannelTotal t{7, TotalStatus::Unavailable, "not_available", false, false, std::nullopt};
  std::string text = json::to_text(t);
  EXPECT_EQ(text, R"({"value":7,"status":"unavailable","reason":"not_available","rounded":false,"since_connected":false,"updated_at":null})");
  EXPECT_EQ(json::from_text<ChannelTotal>(text).value(), t);
}

}  // namespace
}  // namespace corvalith::core
