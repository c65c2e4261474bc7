#include "base/text/unicode.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

#include "base/text/utf8.hpp"

namespace corvalith::base {
namespace {

#define FFFD "\xEF\xBF\xBD"

struct Case {
  std::string_view text;
  std::string_view want;
};

std::string repr(std::string_view text) { return testing::PrintToString(std::string(text)); }

TEST(Normalization, Nfkc) {
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xEF\xAC\x81", "fi"},                          // U+FB01 ligature
      {"\xE2\x91\xA0", "1"},                           // U+2460 circled one
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "ABC"}, // full-width letters
      {"e\xCC\x81", "\xC3\xA9"},                       // composed again
      {"\xE2\x84\xAB", "\xC3\x85"},                    // angstrom sign to Å
      {"\xF0\x9D\x90\x80", "A"},                       // U+1D400 mathematical bold A
      {"\xEF\xBD\xB6", "\xE3\x82\xAB"},                // half-width katakana ka
      {"x\xC2\xB2", "x2"},                             // superscript two
      {"a\xFF" "b", "a" FFFD "b"},
      {"\xE2\x82", FFFD},
      {"\xED\xA0\x80" "e\xCC\x81", FFFD FFFD FFFD "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(nfkc(c.text), c.want) << repr(c.text);
}

TEST(Normalization, Nfkd) {
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9", "e\xCC\x81"},                       // é splits off its accent
      {"\xEF\xAC\x81", "fi"},
      {"\xE2\x91\xA0", "1"},
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "ABC"},
      {"\xEF\xBD\xB6", "\xE3\x82\xAB"},
      {"\xC3\x85", "A\xCC\x8A"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},        // emoji unchanged
      {"a\xC0" "b", "a" FFFD "b"},
      {"\xF0\x9F\x98", FFFD},
  };
  for (const auto& c : cases) EXPECT_EQ(nfkd(c.text), c.want) << repr(c.text);
}

TEST(Normalization, LongTextsRoundTrip) {
  std::string composed;
  std::string decomposed;
  for (int i = 0; i < 5'000; ++i) {
    composed += "\xC3\xA9";
    decomposed += "e\xCC\x81";
  }
  EXPECT_EQ(nfkd(composed), decomposed);
  EXPECT_EQ(nfkc(decomposed), composed);
}

// A run of combining marks is sorted as the standard says up to a length
// no real text reaches; a longer run (a hostile chat line of a million
// marks) is cut into pieces so that normalising it stays linear, and every
// mark is kept.
TEST(Normalization, LongRunsOfMarksStayLinear) {
  std::string marks;  // acute (class 230) before grave-below (class 220): out of order
  std::string sorted;
  for (int i = 0; i < 16; ++i) {
    marks += "\xCC\x81\xCC\x96";
    sorted = "\xCC\x96" + sorted + "\xCC\x81";
  }
  EXPECT_EQ(nfkd("a" + marks), "a" + sorted);
  EXPECT_EQ(nfkc("e" + marks), nfkc("e" + sorted));

  std::string hostile = "a";
  for (int i = 0; i < 500'000; ++i) hostile += "\xCC\x81\xCC\x96";
  const std::string d = nfkd(hostile);
  EXPECT_EQ(d.size(), hostile.size());
  EXPECT_EQ(nfkc(hostile).size(), hostile.size() - 1);  // "a" and the first acute compose into one character
}

TEST(CaseMapping, Lower) {
  const Case cases[] = {
      {"", ""},
      {"ABC xyz 123", "abc xyz 123"},
      {"\xC3\x80\xC3\x89\xC3\x8E", "\xC3\xA0\xC3\xA9\xC3\xAE"},  // ÀÉÎ
      {"\xC4\xB0", "i\xCC\x87"},                                  // İ: i and a combining dot, in every locale
      {"I", "i"},                                                 // no Turkish dotless ı
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // final sigma
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                   // Deseret, outside the BMP
      {"\xE1\xBA\x9E", "\xC3\x9F"},                               // capital sharp s
      {"A\xC0", "a" FFFD},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower(c.text), c.want) << repr(c.text);
}

TEST(CaseMapping, Upper) {
  const Case cases[] = {
      {"", ""},
      {"abc XYZ 123", "ABC XYZ 123"},
      {"\xC3\x9F", "SS"},                                         // ß
      {"stra\xC3\x9F" "e", "STRASSE"},
      {"\xEF\xAC\x81", "FI"},                                     // ﬁ
      {"i", "I"},                                                 // not İ
      {"\xC7\x86", "\xC7\x84"},                                   // ǆ to Ǆ
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
      {"\xC5\x89", "\xCA\xBC" "N"},                               // ŉ becomes two characters
      {"a\xC0", "A" FFFD},
  };
  for (const auto& c : cases) EXPECT_EQ(to_upper(c.text), c.want) << repr(c.text);
}

TEST(Properties, Cases) {
  struct PropertyCase {
    char32_t c;
    bool alphabetic;
    bool numeric;
    bool uppercase;
  };
  const PropertyCase cases[] = {
      {U'a', true, false, false},
      {U'Z', true, false, true},
      {U'7', false, true, false},
      {U'_', false, false, false},
      {U' ', false, false, false},
      {U'\u00E9', true, false, false},      // é
      {U'\u00C9', true, false, true},       // É
      {U'\u00AA', true, false, false},      // ª
      {U'\u00B2', false, true, false},      // ² (No)
      {U'\u00BD', false, true, false},      // ½ (No)
      {U'\u0663', false, true, false},      // Arabic-Indic three (Nd)
      {U'\u216B', true, true, true},        // Roman numeral twelve (Nl, Other_Uppercase)
      {U'\u0301', false, false, false},     // combining acute
      {U'\u0345', true, false, false},      // Other_Alphabetic mark
      {U'\u4E00', true, false, false},      // CJK "one": a letter, not a number category
      {U'\U0001D400', true, false, true},   // mathematical bold A
      {U'\U0001F600', false, false, false}, // emoji
      {U'\uFFFD', false, false, false},
      {0xD800, false, false, false},
      {0x110000, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
    EXPECT_EQ(is_alphabetic(c.c), c.alphabetic);
    EXPECT_EQ(is_numeric(c.c), c.numeric);
    EXPECT_EQ(is_alphanumeric(c.c), c.alphabetic || c.numeric);
    EXPECT_EQ(is_uppercase(c.c), c.uppercase);
  }
}

TEST(Properties, AsciiShortcutsAgreeWithIcu) {
  for (char32_t c = 0; c < 0x80; ++c) {
    const auto cp = static_cast<UChar32>(c);
    const auto type = u_charType(cp);
    EXPECT_EQ(is_alphabetic(c), static_cast<bool>(u_hasBinaryProperty(cp, UCHAR_ALPHABETIC))) << static_cast<std::uint32_t>(c);
    EXPECT_EQ(is_numeric(c), type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
                                 type == U_OTHER_NUMBER)
        << static_cast<std::uint32_t>(c);
    EXPECT_EQ(is_uppercase(c), static_cast<bool>(u_hasBinaryProperty(cp, UCHAR_UPPERCASE))) << static_cast<std::uint32_t>(c);
  }
}

}  // namespace
}  // namespace corvalith::base
