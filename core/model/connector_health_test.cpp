/*
 * Walks four entries, two of them in trouble, until no problem is left.
 */
#include "core/model/connector_health.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(ConnectorHealth, ConnectionProblems) {
  const ConnectorHealth entries[] = {
      {Platform::Twitch, "connected", std::nullopt},
      {Platform::Youtube, "error", std::string("quota exceeded")},
      {Platform::Kick, "reconnecting", std::nullopt},
      {Platform::Facebook, "idle", std::nullopt},
  };
  // Shared by the three calls: it is 2 after the YouTube entry, 3 after Kick, and 4 once the idle
  // entry has been skipped.
  std::size_t at = 0;
  EXPECT_EQ(first_connection_problem(entries, at), "YouTube (error: quota exceeded)");
  EXPECT_EQ(first_connection_problem(entries, at), "Kick (reconnecting)");
  EXPECT_EQ(first_connection_problem(entries, at), std::nullopt);
}

}  // namespace
}  // namespace corvalith::core
