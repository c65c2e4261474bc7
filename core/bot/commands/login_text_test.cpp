/*
 * Checks that at signs are removed from the front only, and that a missing login differs from an
 * empty one.
 */
#include "core/bot/commands/login_text.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(LoginText, StripsOnlyLeadingAtSigns) {
  struct Case {
    std::string_view in, want;
  };
  // "@a@" keeps its last sign.
  constexpr Case kCases[] = {{"@@alice", "alice"}, {"alice", "alice"}, {"@", ""}, {"a@b", "a@b"}, {"@a@", "a@"}};
  for (const auto& c : kCases) EXPECT_EQ(strip_login_at(c.in), std::string(c.want)) << c.in;
  EXPECT_EQ(strip_login_at(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace corvalith::core
