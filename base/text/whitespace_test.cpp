/*
 * Checks the white-space and control predicates first, then the functions built on them: trimming,
 * splitting, replacing controls and collapsing runs. ICU is the reference for the white-space set,
 * and tables of small texts cover the rest. Three themes recur: white space beyond ASCII counts,
 * lookalikes such as U+200B don't, and ill-formed bytes survive unchanged.
 */
#include "base/text/whitespace.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace corvalith::base {
namespace {

TEST(WhiteSpace, MatchesIcuOverAllCodePoints) {
  // Includes the surrogates, since the predicate accepts any char32_t value.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(is_white_space(c), static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c))))
        << std::hex << static_cast<std::uint32_t>(c);
  }
  // One past the last code point, where ICU has no table entry to compare with.
  EXPECT_FALSE(is_white_space(0x110000));
}

TEST(Control, RangeEdges) {
  struct Case {
    char32_t c;
    bool control;
  };
  // Pairs on each side of a boundary: 31 and 32, 126 and 127, 159 and 160. U+0085 is both a
  // control character and white space.
  const Case cases[] = {{0, true},    {9, true},     {31, true},   {32, false},
                        {126, false}, {127, true},   {159, true},  {160, false},
                        {0x85, true}, {0x200B, false}, {0xFFFD, false}};
  for (const auto& c : cases) EXPECT_EQ(is_control(c.c), c.control) << static_cast<std::uint32_t>(c.c);
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtTheEnds) {
  struct Case {
    std::string_view text;
    std::string_view both;
    std::string_view start;
    std::string_view end;
  };
  // In the ill-formed rows a trim must not join or split sequences. For E2 80 C2 A0 the end trim
  // takes the no-break space C2 A0 and then stops at the truncated E2 80. For C2 A0 80 the start
  // trim takes two bytes, but the end trim takes none, because the last character is the stray 80.
  const Case cases[] = {
      {"", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\t\n\v\f\r", "", "", ""},
      {"\xC2\xA0x\xE3\x80\x80", "x", "x\xE3\x80\x80", "\xC2\xA0x"},          // U+00A0, U+3000
      {"\xE2\x80\x83" "a\xC2\x85", "a", "a\xC2\x85", "\xE2\x80\x83" "a"},     // U+2003, U+0085
      {"\xE2\x80\xA8\xE2\x80\xA9\xE1\x9A\x80", "", "", ""},                   // U+2028, U+2029, U+1680
      {"a\xE2\x80\x8B", "a\xE2\x80\x8B", "a\xE2\x80\x8B", "a\xE2\x80\x8B"},   // U+200B is not white space
      {"\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a"},  // nor U+FEFF
      // Ill-formed bytes stay and stop the trim.
      {" \xC2 ", "\xC2", "\xC2 ", " \xC2"},
      {"\x80\xA0", "\x80\xA0", "\x80\xA0", "\x80\xA0"},
      {"\xE2\x80\xC2\xA0", "\xE2\x80", "\xE2\x80\xC2\xA0", "\xE2\x80"},
      {"\x80\x80\x80\xC2\xA0", "\x80\x80\x80", "\x80\x80\x80\xC2\xA0", "\x80\x80\x80"},
      {"\xC2\xA0\x80", "\x80", "\x80", "\xC2\xA0\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(trim(c.text), c.both);
    EXPECT_EQ(trim_start(c.text), c.start);
    EXPECT_EQ(trim_end(c.text), c.end);
  }
}

TEST(Trim, LongRunsOfWhiteSpace) {
  std::string text;
  // Alternates a three-byte and a one-byte character, so the trim has to change its step size
  // 4,000 times on each side of the x.
  for (int i = 0; i < 2'000; ++i) text += "\xE3\x80\x80 ";
  const std::string padded = text + "x" + text;
  EXPECT_EQ(trim(padded), "x");
  // With nothing but white space, trimming from the start already uses up the whole text.
  EXPECT_EQ(trim(text), "");
}

TEST(SplitWhiteSpace, PiecesBetweenRuns) {
  using Pieces = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    Pieces want;
  };
  // Runs at either end and runs of several characters produce no empty pieces.
  const Case cases[] = {
      {"", {}},
      {" \t\n ", {}},
      {"one", {"one"}},
      {"  !so  deaths\t+1 ", {"!so", "deaths", "+1"}},
      {"a\xC2\xA0" "b\xE3\x80\x80" "c", {"a", "b", "c"}},   // U+00A0, U+3000
      {"a\xE2\x80\x8B" "b", {"a\xE2\x80\x8B" "b"}},         // U+200B is not white space
      {"x \xC2 y", {"x", "\xC2", "y"}},                       // an ill-formed byte is a piece of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(split_white_space(c.text), c.want);
  }
  // The same holds for a custom separator: the leading, doubled and trailing commas give no empty
  // pieces. The space stays inside "b c" because only the comma separates here.
  const auto commas = split_where(",a,,b c,", [](char32_t c) { return c == U','; });
  EXPECT_EQ(commas, (Pieces{"a", "b c"}));
}

TEST(ControlsToSpaces, EachControlCharacterIsOneSpace) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // Each control character gives its own space, so \r\n becomes two. U+0085 takes two bytes but
  // still becomes one space. The text with a zero byte needs an explicit length, as a plain
  // literal would end there.
  const Case cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a\tb\r\nc", "a b  c"},
      {std::string_view("a\0b", 3), "a b"},
      {"x\x7Fy\xC2\x85z\xC2\x9F", "x y z "},      // U+007F, U+0085, U+009F
      {"\xC2\xA0\xE3\x80\x80", "\xC2\xA0\xE3\x80\x80"},  // white space that is not a control stays
      {"a\xC2" "b\x80", "a\xC2" "b\x80"},            // ill-formed bytes stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(controls_to_spaces(c.text), c.want);
  }
}

TEST(CollapseWhiteSpace, RunsBecomeOneSpace) {
  struct Case {
    std::string_view in, out;
  };
  // A run may mix kinds of white space: space, tab and space become one space, as do \r, \n and
  // U+3000. Leading and trailing runs leave nothing.
  const Case cases[] = {
      {"  a \t b\u00A0c  ", "a b c"},
      {"\n\n", ""},
      {"", ""},
      {"one\r\n\u3000two\u2028three", "one two three"},
      {"\x01x\x01", "\x01x\x01"},  // control characters that are not white space stay
      {"caf\u00E9 \u200B ok", "caf\u00E9 \u200B ok"},  // zero-width space is not White_Space
      {"a\xFF \xC3", "a\xFF \xC3"},  // ill-formed bytes are copied, never read as space
  };
  for (const auto& c : cases) EXPECT_EQ(collapse_white_space(c.in), c.out) << c.in;
}

TEST(HasControl, AnyControlCharacter) {
  struct Case {
    std::string_view in;
    bool want;
  };
  // The lone \xC2 is the lead byte of the two-byte controls, but without its second byte it counts
  // as ill-formed.
  const Case cases[] = {
      {"", false}, {"plain text", false}, {"tab\there", true}, {"\x7f", true},
      {"c1 \u0085 next line", true},  // C1 controls count, not only ASCII ones
      {"\u00A0 no-break space", false}, {"\xC2", false},  // an ill-formed byte is not a control
  };
  for (const auto& c : cases) EXPECT_EQ(has_control(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace corvalith::base
