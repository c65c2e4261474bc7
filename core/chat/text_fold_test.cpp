#include <gtest/gtest.h>

#include <random>

#include "core/chat/lookalike.hpp"
#include "core/chat/text_fold.hpp"

namespace corvalith::core {
namespace {

TEST(Lookalike, FoldsTheTableAndLeavesTheRest) {
  struct Case { char32_t in; char32_t want; };
  constexpr Case kCases[] = {
      {U'4', U'a'}, {U'@', U'a'}, {0x03B1, U'a'}, {0x0430, U'a'}, {U'8', U'b'}, {0x0441, U'c'},
      {U'3', U'e'}, {U'9', U'g'}, {0x0261, U'g'}, {U'!', U'i'}, {U'1', U'i'}, {U'|', U'i'},
      {0x0458, U'j'}, {0x043A, U'k'}, {0x043C, U'm'}, {0x03B7, U'n'}, {U'0', U'o'}, {0x0440, U'p'},
      {U'$', U's'}, {U'5', U's'}, {U'7', U't'}, {0x03BD, U'v'}, {0x0445, U'x'}, {0x0443, U'y'},
      // Capitals of the folded letters, and the digits 2 and 6, stay.
      {0x0420, 0x0420}, {0x0391, 0x0391}, {U'2', U'2'}, {U'6', U'6'}, {U'A', U'A'},
  };
  for (const auto& c : kCases) EXPECT_EQ(fold_lookalike(c.in), c.want) << static_cast<std::uint32_t>(c.in);
}

TEST(TextFold, CleanTextDropsHidingAndControlCharacters) {
  struct Case { std::string_view in; std::string_view want; };
  const Case kCases[] = {
      {"sp\u200Bam", "spam"},
      {"s\u00ADp\u034Fa\uFEFFm", "spam"},
      {"\u202Espam\u2066", "spam"},
      {"\xC5\x9APAM", "SPAM"},  // accents split off by NFKD and dropped
      {"a\x01" "b\x7F" "c", "abc"},
      {"a\tb\nc\rd", "a\tb\nc\rd"},
      {"x\u0085y", "x\u0085y"},
      {"x\u0086y", "xy"},
      {"\xEF\xBC\xA1", "A"},  // fullwidth A
      {"ok\U000E0041\uFE0F", "ok"},
  };
  for (const auto& c : kCases) EXPECT_EQ(clean_text(c.in), c.want) << c.in;
}

TEST(TextFold, NormalizeWordsFoldsJoinsAndSqueezes) {
  struct Case { std::string_view in; std::string_view want; };
  const Case kCases[] = {
      {"FR33 f o l l o w e r s", "fre folowers"},
      {"freefollowers", "frefolowers"},
      {"b u y followers?", "buy folowers"},
      {"h3ll0 w0rld", "helo world"},
      {"folloooow", "folow"},
      {"a b c dog e f", "abc dog ef"},
      {"--spam!!--", "spami"},  // "!" folds to i
      {"\xD1\x80\xD0\xB0\xD1\x81", "pac"},  // Cyrillic er, a, es
      {"\xC5\x9APAM", "spam"},
      {"", ""},
      {"  ...  ", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(normalize_words(c.in), c.want) << c.in;
}

// ASCII text takes a shortcut; a no-break space at the end (a separator
// after decomposition) sends the same text down the general road.
TEST(TextFold, AsciiShortcutAgreesWithTheGeneralRoad) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 127), len(0, 40);
  for (int round = 0; round < 2000; ++round) {
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s) c = static_cast<char>(byte(rng));
    EXPECT_EQ(normalize_words(s), normalize_words(s + "\u00A0")) << s;
  }
}

}  // namespace
}  // namespace corvalith::core
