/*
 * Drives the failure counter with made-up times instead of a clock, so the window's edges and the
 * cap are hit exactly. One test follows a single caller up to the lock and out of it; the other
 * floods the list and then lets it expire.
 */
#include "server/pairing_failures.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::server {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Shifts bind tighter than the mask, so 200'000 gives 10.3.13.64.
std::string address(int k) {
  return "10." + std::to_string(k >> 16 & 255) + "." + std::to_string(k >> 8 & 255) + "." + std::to_string(k & 255);
}

TEST(PairingFailures, ACallerIsHeldBackAfterTenWrongCodesInAMinute) {
  PairingFailures failures;
  const MonoTime t0{};
  for (int k = 0; k < 9; ++k) failures.note_failure("192.168.1.50", t0 + milliseconds(k));
  EXPECT_FALSE(failures.locked("192.168.1.50", t0 + seconds(1)));
  failures.note_failure("192.168.1.50", t0 + milliseconds(9));
  EXPECT_TRUE(failures.locked("192.168.1.50", t0 + seconds(1)));
  EXPECT_FALSE(failures.locked("127.0.0.1", t0 + seconds(1))) << "only the caller that guessed";
  // At 60 s the first failure is exactly as old as the window and still counts; one millisecond
  // later nine are left.
  EXPECT_TRUE(failures.locked("192.168.1.50", t0 + seconds(60)));
  EXPECT_FALSE(failures.locked("192.168.1.50", t0 + milliseconds(60'001))) << "the first wrong code left the window";
}

TEST(PairingFailures, AHundredThousandAddressesKeepTheListBounded) {
  PairingFailures failures;
  const MonoTime t0{};
  for (int k = 0; k < 100'000; ++k) failures.note_failure(address(k), t0 + milliseconds(k / 100));
  EXPECT_EQ(failures.callers(), kMostPairFailureCallers) << "at the cap the oldest make way";

  // A guesser whose tries are newer than the crowd's keeps its count through it.
  for (int k = 0; k < 10; ++k) failures.note_failure("192.168.1.50", t0 + seconds(1));
  // The 500 newcomers push out 500 callers of the crowd, which stand before the guesser in the
  // list.
  for (int k = 0; k < 500; ++k) failures.note_failure(address(200'000 + k), t0 + seconds(1));
  EXPECT_TRUE(failures.locked("192.168.1.50", t0 + seconds(2)));

  // Entries go with their window, without another try from their address.
  failures.note_failure("10.9.9.9", t0 + seconds(62));
  EXPECT_EQ(failures.callers(), 1U);
}

}  // namespace
}  // namespace corvalith::server
