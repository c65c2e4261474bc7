#include "core/text/collapse_whitespace.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(CollapseWhitespace, RunsBecomeOneSpace) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"  a \t b\u00A0c  ", "a b c"},
      {"\n\n", ""},
      {"", ""},
      {"one\r\n\u3000two\u2028three", "one two three"},
      {"\x01x\x01", "\x01x\x01"},  // control characters that are not white space stay
      {"caf\u00E9 \u200B ok", "caf\u00E9 \u200B ok"},  // zero-width space is not White_Space
      {"a\xFF \xC3", "a\xFF \xC3"},  // ill-formed bytes are copied, never read as space
  };
  for (const auto& c : cases) EXPECT_EQ(collapse_whitespace(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace corvalith::core
