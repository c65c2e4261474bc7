/*
 * Drives the limiter with made-up time points, so the 60-second window is tested without sleeping.
 */
#include "engine/access/auth_limiter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::engine {
namespace {

TEST(AuthFailureLimiter, TwentyFailuresInAMinuteBlockUntilTheyAgeOut) {
  using namespace std::chrono_literals;
  AuthFailureLimiter limiter;
  const auto t0 = AuthFailureLimiter::Clock::time_point{} + 1h;
  for (int i = 0; i < 19; ++i) limiter.record_failure("10.0.0.2", t0 + i * 1s);
  // Nineteen failures, one a second from t0 to t0 + 18s, are one short of the limit.
  EXPECT_FALSE(limiter.is_blocked("10.0.0.2", t0 + 19s));
  limiter.record_failure("10.0.0.2", t0 + 19s);
  EXPECT_TRUE(limiter.is_blocked("10.0.0.2", t0 + 19s));
  EXPECT_FALSE(limiter.is_blocked("10.0.0.3", t0 + 19s));
  // At 59 seconds the first failure still counts; one second later only 19 are left.
  EXPECT_TRUE(limiter.is_blocked("10.0.0.2", t0 + 59s));
  EXPECT_FALSE(limiter.is_blocked("10.0.0.2", t0 + 60s));  // the first failure has aged out
  limiter.record_failure("10.0.0.2", t0 + 60s);
  // The failures from t0 + 1s to t0 + 19s and this new one make 20 again.
  EXPECT_TRUE(limiter.is_blocked("10.0.0.2", t0 + 60s));
}

TEST(AuthFailureLimiter, KeepsABoundedNumberOfClients) {
  using namespace std::chrono_literals;
  AuthFailureLimiter limiter;
  const auto t0 = AuthFailureLimiter::Clock::time_point{} + 1h;
  for (std::size_t i = 0; i < kAuthFailureClientsKept; ++i) limiter.record_failure("old-" + std::to_string(i), t0);
  for (int i = 0; i < 20; ++i) limiter.record_failure("busy", t0 + 61s);
  EXPECT_EQ(limiter.clients(), 1u);  // the quiet ones made room
  EXPECT_TRUE(limiter.is_blocked("busy", t0 + 61s));
  // Nobody has been quiet for a minute here, so the bound has to hold without aged-out clients to
  // drop.
  for (std::size_t i = 0; i < kAuthFailureClientsKept + 100; ++i) limiter.record_failure("new-" + std::to_string(i), t0 + 62s);
  EXPECT_LE(limiter.clients(), kAuthFailureClientsKept);
  EXPECT_EQ(&auth_failure_limiter(), &auth_failure_limiter());
}
}  // namespace
}  // namespace corvalith::engine
