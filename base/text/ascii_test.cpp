/*
 * Checks the ASCII helpers mostly through tables of cases, with the weight on the edges: the bytes
 * just outside each letter and digit range, bytes above 0x7F, empty texts and texts that differ
 * only in length. Non-ASCII input is spelled as escaped UTF-8 bytes, so a case shows exactly which
 * bytes must stay unfolded.
 */
#include "base/text/ascii.hpp"

#include <gtest/gtest.h>

namespace corvalith::base {
namespace {

TEST(Ascii, CaseMappingTouchesOnlyAsciiLetters) {
  // "@" and "[" stand just outside A-Z, "`" and "{" just outside a-z; a range one too wide would
  // change one of them.
  EXPECT_EQ(ascii_lower("Hello, WORLD @[`{ 09"), "hello, world @[`{ 09");
  EXPECT_EQ(ascii_upper("Hello, world @[`{ 09"), "HELLO, WORLD @[`{ 09");
  // À and é stay as they are, byte for byte.
  EXPECT_EQ(ascii_lower("\xC3\x80" "BC"), "\xC3\x80" "bc");
  EXPECT_EQ(ascii_upper("\xC3\xA9" "bc"), "\xC3\xA9" "BC");
  EXPECT_EQ(ascii_lower(""), "");
}

TEST(Ascii, EqualIgnoringCase) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"USD", "usd", true},
      {"NightBot", "nightbot", true},
      {"abc", "abd", false},
      {"a", "ab", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: not ASCII, compared exactly
      {"Stra\xC3\x9F" "e", "STRASSE", false},
      {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are not letters
      {"[", "{", false},
  };
  for (const auto& c : cases) {
    // Each pair is asked both ways round, since the answer must not depend on which text comes
    // first.
    EXPECT_EQ(eq_ignore_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(eq_ignore_ascii_case(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(Ascii, CompareIgnoringCase) {
  struct Case {
    std::string_view a;
    std::string_view b;
    std::strong_ordering want;
  };
  const Case cases[] = {
      {"abc", "ABC", std::strong_ordering::equal},
      {"apple", "Banana", std::strong_ordering::less},
      {"B", "a", std::strong_ordering::greater},
      {"ab", "ABC", std::strong_ordering::less},
      {"", "a", std::strong_ordering::less},
      {"_", "a", std::strong_ordering::less},  // "_" (0x5F) sorts below letters once folded
      {"z", "\xC3\xA9", std::strong_ordering::less},  // bytes compare unsigned
  };
  // Asked in the written order only, so a wanted "less" says nothing of the swapped pair; "B"
  // against "a" is the case that expects "greater".
  for (const auto& c : cases) {
    EXPECT_TRUE(cmp_ignore_ascii_case(c.a, c.b) == c.want) << c.a << " / " << c.b;
  }
}

TEST(Ascii, IsAsciiSeesAHighByteAnywhere) {
  EXPECT_TRUE(is_ascii(""));
  // 0x7F is the highest ASCII byte, and 100 of them pass through both the eight-byte steps and the
  // tail.
  EXPECT_TRUE(is_ascii(std::string(100, '\x7F')));
  // 0 and 7 are the ends of the first eight-byte word, 8 and 15 those of the second; 99 falls in
  // the four bytes left for the single-byte loop.
  for (std::size_t at : {0u, 7u, 8u, 15u, 99u}) {
    std::string text(100, 'a');
    text[at] = '\x80';
    EXPECT_FALSE(is_ascii(text)) << at;
  }
}

TEST(Ascii, LettersAndDigitsStopAtTheirNeighbours) {
  struct Case {
    char c;
    bool letter, digit, hex, lower_hex;
  };
  // The bytes on either side of each range, and a byte past ASCII.
  constexpr Case kCases[] = {
      {'/', false, false, false, false}, {'0', false, true, true, true},    {'9', false, true, true, true},
      {':', false, false, false, false}, {'@', false, false, false, false}, {'A', true, false, true, false},
      {'F', true, false, true, false},   {'G', true, false, false, false},  {'Z', true, false, false, false},
      {'[', false, false, false, false}, {'`', false, false, false, false}, {'a', true, false, true, true},
      {'f', true, false, true, true},    {'g', true, false, false, false},  {'z', true, false, false, false},
      {'{', false, false, false, false}, {'\xC3', false, false, false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(is_ascii_letter(c.c), c.letter) << c.c;
    EXPECT_EQ(is_ascii_digit(c.c), c.digit) << c.c;
    // Has no column of its own: the wanted value follows from the letter and digit columns.
    EXPECT_EQ(is_ascii_alnum(c.c), c.letter || c.digit) << c.c;
    EXPECT_EQ(is_hex_digit(c.c), c.hex) << c.c;
    EXPECT_EQ(is_lower_hex_digit(c.c), c.lower_hex) << c.c;
  }
}

TEST(Ascii, DigitsAreOneOrMoreAndNothingElse) {
  // The last one is 2^64, one more than 64 bits hold: only the characters are looked at, never the
  // value.
  for (std::string_view yes : {"0", "0042", "18446744073709551616"}) EXPECT_TRUE(is_ascii_digits(yes)) << yes;
  for (std::string_view no : {"", "+1", "-1", " 1", "1 ", "1a", "\xD9\xA3"}) EXPECT_FALSE(is_ascii_digits(no)) << no;
}

}  // namespace
}  // namespace corvalith::base
