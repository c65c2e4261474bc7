/*
 * Compares whole piece lists, so count, order and empty pieces all matter: an empty text gives one
 * empty piece, and a lone separator gives two.
 */
#include "base/text/split.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace corvalith::base {
namespace {

TEST(SplitOn, KeepsEveryPieceEmptyOnesToo) {
  using Pieces = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    Pieces want;
  };
  const Case cases[] = {
      {"", {""}},
      {"abc", {"abc"}},
      {"a:b", {"a", "b"}},
      {"a::b", {"a", "", "b"}},
      {":a:", {"", "a", ""}},
      {":", {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_on(c.text, ':'), c.want) << c.text;
}

}  // namespace
}  // namespace corvalith::base
