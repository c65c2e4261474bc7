/*
 * Drives the throttle with made-up instants, so a minute passes without waiting. The tests cover
 * the limit and the end of a block, clearing, sparse failures, a fresh start after the window,
 * loopback addresses and eviction from a full table. Each builds its own table, so no count
 * carries over.
 */
#include "engine/obsws/obsws_throttle.hpp"

#include <string>

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// The common starting point; tests add offsets to it and never read the real clock.
const ObswsInstant t0 = ObswsInstant{} + 1000s;

TEST(ObswsThrottle, TheFifthWrongAnswerInAMinuteBlocksThatAddressForAMinute) {
  WrongPasswordTable table;
  // Four failures at 0 to 3 s stay one short of the limit of five.
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(obsws_note_wrong_password(table, "192.168.1.20", t0 + k * 1s));
  EXPECT_FALSE(obsws_ip_blocked(table, "192.168.1.20", t0 + 4s));
  EXPECT_TRUE(obsws_note_wrong_password(table, "192.168.1.20", t0 + 5s));
  EXPECT_TRUE(obsws_ip_blocked(table, "192.168.1.20", t0 + 6s));
  EXPECT_FALSE(obsws_ip_blocked(table, "192.168.1.21", t0 + 6s));
  // The fifth answer came at 5 s, so the block lasts until 65 s and still holds one second before
  // that.
  EXPECT_TRUE(obsws_ip_blocked(table, "192.168.1.20", t0 + 64s));
  // The block runs out 60 s after the fifth answer, and the record goes with it.
  EXPECT_FALSE(obsws_ip_blocked(table, "192.168.1.20", t0 + 65s));
  // The check just above removed the record: its window began at 0 s and its block ended at 65 s.
  EXPECT_TRUE(table.empty());
  EXPECT_FALSE(obsws_note_wrong_password(table, "192.168.1.20", t0 + 66s));
  EXPECT_EQ(table.at("192.168.1.20").failures, 1u);
}

TEST(ObswsThrottle, ACorrectAnswerWipesTheCountAndSparseGuessesNeverBlock) {
  WrongPasswordTable table;
  for (int k = 0; k < 4; ++k) obsws_note_wrong_password(table, "10.0.0.2", t0);
  obsws_clear_wrong_passwords(table, "10.0.0.2");
  // Without the clearing, the first of these would be the fifth failure and would block.
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(obsws_note_wrong_password(table, "10.0.0.2", t0));
  EXPECT_FALSE(obsws_ip_blocked(table, "10.0.0.2", t0));

  WrongPasswordTable sparse;
  // At 61 s apart, each answer finds the earlier window over and its record pruned, so the count
  // is 1 every time.
  for (int k = 0; k < 10; ++k) EXPECT_FALSE(obsws_note_wrong_password(sparse, "10.0.0.3", t0 + k * 61s));
}

TEST(ObswsThrottle, AWrongAnswerAfterTheWindowStartsOverAndEndsTheBlock) {
  WrongPasswordTable table;
  // All five fall at 50 s, so the window starts there and the block runs to 110 s.
  for (int k = 0; k < 5; ++k) obsws_note_wrong_password(table, "10.0.0.4", t0 + 50s);
  // 61 s after the window began the block (set at 50 s) still runs, but a new
  // wrong answer starts a fresh window.
  EXPECT_TRUE(obsws_ip_blocked(table, "10.0.0.4", t0 + 61s));
  // At 111 s the window and the block are both over; pruning drops the record, and this answer
  // opens a new one with a count of 1.
  obsws_note_wrong_password(table, "10.0.0.4", t0 + 111s);
  EXPECT_FALSE(obsws_ip_blocked(table, "10.0.0.4", t0 + 111s));
}

TEST(ObswsThrottle, LoopbackIsNeverCountedOrBlocked) {
  struct Case { std::string_view ip; bool loopback; };
  constexpr Case kCases[] = {{"127.0.0.1", true}, {"127.1.2.3", true}, {"::1", true},
                             {"::ffff:127.0.0.1", false}, {"128.0.0.1", false}, {"::2", false}};
  for (const auto& c : kCases) {
    EXPECT_EQ(is_loopback_address(c.ip), c.loopback) << c.ip;
    WrongPasswordTable table;
    // Six answers are one more than needed to block, so an address that isn't loopback must end up
    // blocked.
    for (int k = 0; k < 6; ++k) obsws_note_wrong_password(table, c.ip, t0);
    EXPECT_EQ(obsws_ip_blocked(table, c.ip, t0), !c.loopback) << c.ip;
    EXPECT_EQ(table.empty(), c.loopback) << c.ip;
  }
}

TEST(ObswsThrottle, AFullTableEvictsTheOldestWindow) {
  WrongPasswordTable table;
  for (std::size_t k = 0; k < kWrongPasswordRecords; ++k) {
    obsws_note_wrong_password(table, "10.1." + std::to_string(k / 256) + "." + std::to_string(k % 256),
                              t0 + std::chrono::milliseconds(k == 7 ? 0 : 10));
  }
  // Every window is still open at 20 ms, so pruning frees no place and the new address must evict
  // one.
  obsws_note_wrong_password(table, "10.9.9.9", t0 + 20ms);
  EXPECT_EQ(table.size(), kWrongPasswordRecords);
  EXPECT_FALSE(table.contains("10.1.0.7"));
  EXPECT_TRUE(table.contains("10.9.9.9"));
}

}  // namespace
}  // namespace corvalith::engine
