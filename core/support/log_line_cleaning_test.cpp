/*
 * Runs a table of lines through strip_ansi_escapes and compares the exact bytes left, covering
 * cut-off sequences, other escapes and multi-byte characters.
 */
#include "core/support/log_line_cleaning.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(LogLineCleaning, OnlyEscBracketSequencesAreDropped) {
  struct Case { std::string_view in, out; };
  // In the doubled ESC case the first one is not followed by "[", so it stays.
  const Case cases[] = {
      {"\x1b[31mERROR\x1b[0m", "ERROR"},
      {"a\x1b[1;32;40mb", "ab"},
      {"keep \x1b" "Mthis", "keep \x1b" "Mthis"},
      {"cut \x1b[12;3", "cut "},
      {"cut \x1b[", "cut "},
      {"end \x1b", "end \x1b"},
      {"\x1b\x1b[2Kx", "\x1b" "x"},
      {"line\r", "line\r"},
      {"caf\xc3\xa9 \x1b[1m\xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_ansi_escapes(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace corvalith::core
