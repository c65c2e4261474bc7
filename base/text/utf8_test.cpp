/*
 * Pins the UTF-8 functions to one shared rule: a well-formed sequence is one character, and an
 * ill-formed subpart is also one character, repaired to a single U+FFFD. Validation, repair,
 * counting, decoding and cutting must therefore agree on where characters begin. Tables of
 * hand-picked texts check this first, then long inputs, then random bytes with ICU as the
 * reference. The tests share no mutable state and can run in any order.
 */
#include "base/text/utf8.hpp"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

namespace corvalith::base {
namespace {

using namespace std::string_view_literals;

// A macro rather than a constant, so that it joins neighbouring literals at compile time. In FFFD
// ""sv the empty literal carries the suffix, which then applies to the whole joined string.
#define FFFD "\xEF\xBF\xBD"

// chars holds for both text and repaired, since repair swaps each ill-formed subpart for one
// character.
struct Case {
  std::string_view text;
  bool valid;
  std::string_view repaired;
  std::size_t chars;
};

// The sv suffix keeps embedded zero bytes: "a\0b"sv has size 3, where a plain literal would end at
// the zero. Literals such as "a\x80" "b" are split because a hex escape would otherwise swallow
// the b. A subpart is the longest start of a possible sequence: E2 82 could go on, so it gives one
// U+FFFD, but A0 can't follow ED, so ED A0 80 gives three.
const Case kCases[] = {
    {""sv, true, ""sv, 0},
    {"abc"sv, true, "abc"sv, 3},
    {"a\0b"sv, true, "a\0b"sv, 3},
    {"h\xC3\xA9llo"sv, true, "h\xC3\xA9llo"sv, 5},            // 6 bytes, 5 characters
    {"e\xCC\x81"sv, true, "e\xCC\x81"sv, 2},                   // e + combining acute
    {"\xF0\x9F\x98\x80"sv, true, "\xF0\x9F\x98\x80"sv, 1},     // U+1F600
    {"\xF4\x8F\xBF\xBF"sv, true, "\xF4\x8F\xBF\xBF"sv, 1},     // U+10FFFF
    {"\xEF\xBF\xBD"sv, true, FFFD ""sv, 1},                    // U+FFFD itself
    {"\xED\x9F\xBF"sv, true, "\xED\x9F\xBF"sv, 1},             // U+D7FF, just below the surrogates
    {"a\x80" "b"sv, false, "a" FFFD "b"sv, 3},                 // stray continuation byte
    {"\xE2\x82"sv, false, FFFD ""sv, 1},                       // truncated: one subpart
    {"ab\xF0\x9F\x98"sv, false, "ab" FFFD ""sv, 3},            // truncated at the end
    {"\xF0\x9F\x98" "A"sv, false, FFFD "A"sv, 2},              // cut short by ASCII
    {"\xC0\xAF"sv, false, FFFD FFFD ""sv, 2},                  // overlong "/"
    {"\xC1\xBF"sv, false, FFFD FFFD ""sv, 2},
    {"\xE0\x80\xAF"sv, false, FFFD FFFD FFFD ""sv, 3},         // overlong, three bytes
    {"\xF0\x80\x80\xAF"sv, false, FFFD FFFD FFFD FFFD ""sv, 4},
    {"\xED\xA0\x80"sv, false, FFFD FFFD FFFD ""sv, 3},         // surrogate U+D800
    {"\xED\xBF\xBF"sv, false, FFFD FFFD FFFD ""sv, 3},         // surrogate U+DFFF
    {"\xF4\x90\x80\x80"sv, false, FFFD FFFD FFFD FFFD ""sv, 4}, // above U+10FFFF
    {"\xF5\x80"sv, false, FFFD FFFD ""sv, 2},
    {"\xFF\xFE"sv, false, FFFD FFFD ""sv, 2},
    {"\xC3"sv, false, FFFD ""sv, 1},
    {"\xC3\xC3\xA9"sv, false, FFFD "\xC3\xA9"sv, 2},           // a lead byte ends the truncated one
};

TEST(Utf8, ValidationRepairAndCountOnCases) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(valid_utf8(c.text), c.valid);
    EXPECT_EQ(to_valid_utf8(c.text), c.repaired);
    EXPECT_EQ(count_chars(c.text), c.chars);
    // Counting the damaged text directly must match counting its repaired form.
    EXPECT_EQ(count_chars(c.repaired), c.chars);
    EXPECT_EQ(text_to_chars(c.text).size(), c.chars);
  }
}

TEST(Utf8, LongTextsTakeTheFastPathCorrectly) {
  // Long enough that a path taking several bytes at a time does most of the work.
  std::string ascii(10'000, 'x');
  EXPECT_TRUE(valid_utf8(ascii));
  EXPECT_EQ(count_chars(ascii), 10'000u);
  // A fault just after many ASCII words must still be seen.
  ascii[9'001] = '\x80';
  EXPECT_FALSE(valid_utf8(ascii));
  // The one bad byte grows into the three bytes of U+FFFD: 9,999 + 3 = 10,002.
  EXPECT_EQ(to_valid_utf8(ascii).size(), 10'002u);

  std::string accents;
  for (int i = 0; i < 5'000; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(count_chars(accents), 5'000u);
  // Each character here takes two bytes, so 4,000 characters are 8,000 bytes; a cut by bytes would
  // give 4,000.
  EXPECT_EQ(take_chars(accents, 4'000).size(), 8'000u);
}

TEST(Utf8, DecodeStepsThroughMixedText) {
  // Sizes 1, 2, 4, 1 and 1 put the characters at offsets 0, 1, 3, 7 and 8. The second \x80 is a
  // stray byte after a complete four-byte sequence.
  const std::string_view text = "a\xC3\xA9\xF0\x9F\x98\x80\x80" "z";
  struct Want {
    char32_t scalar;
    std::size_t offset;
    std::size_t size;
    bool valid;
  };
  const Want want[] = {{U'a', 0, 1, true},
                       {U'\u00E9', 1, 2, true},
                       {U'\U0001F600', 3, 4, true},
                       {kReplacementChar, 7, 1, false},
                       {U'z', 8, 1, true}};
  std::size_t i = 0;
  // begin() and end() come from two temporary Utf8Chars, so the iterators must stay usable after
  // their range object is gone and compare equal across objects over the same view.
  for (auto it = Utf8Chars{text}.begin(); it != Utf8Chars{text}.end(); ++it, ++i) {
    // Stops the test before want is indexed out of range if the decoder yields too many steps; the
    // check after the loop catches too few.
    ASSERT_LT(i, std::size(want));
    EXPECT_EQ(*it, want[i].scalar) << i;
    EXPECT_EQ(it.offset(), want[i].offset) << i;
    EXPECT_EQ(it.size(), want[i].size) << i;
    EXPECT_EQ(it.valid(), want[i].valid) << i;
  }
  EXPECT_EQ(i, std::size(want));

  // A size of 0 marks the end, at the end position and beyond it alike.
  EXPECT_EQ(decode_utf8(text, text.size()).size, 0u);
  EXPECT_EQ(decode_utf8(text, text.size() + 5).size, 0u);
}

TEST(Utf8, DecodeNeverReadsPastTheView) {
  // The bytes after the view would complete the sequence; they must not be used.
  const std::string backing = "\xE2\x82\xAC";
  // Two of the three bytes of U+20AC; the third lies in memory right behind the view.
  const std::string_view cut(backing.data(), 2);
  const Utf8Step step = decode_utf8(cut, 0);
  EXPECT_FALSE(step.valid);
  // Both bytes form one truncated subpart, hence one step of size 2 and one U+FFFD.
  EXPECT_EQ(step.size, 2u);
  EXPECT_EQ(to_valid_utf8(cut), FFFD);
}

TEST(Utf8, EncodesScalarsAndReplacesNonScalars) {
  struct EncodeCase {
    char32_t c;
    std::string_view want;
  };
  // The values sit on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000. The last four are the two ends of the surrogate range and two values above
  // 0x10FFFF, none of which has a UTF-8 form.
  const EncodeCase cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, FFFD},
      {0xDFFF, FFFD},
      {0x110000, FFFD},
      {0xFFFFFFFF, FFFD},
  };
  for (const auto& c : cases) {
    std::string out;
    append_utf8(out, c.c);
    EXPECT_EQ(out, c.want) << std::hex << static_cast<std::uint32_t>(c.c);
  }

  // One character of each length from one to four bytes except three, so the round trip crosses
  // several widths.
  const std::u32string chars = U"h\u00E9\U0001F600!";
  EXPECT_EQ(chars_to_text(chars), "h\xC3\xA9\xF0\x9F\x98\x80!");
  EXPECT_EQ(text_to_chars(chars_to_text(chars)), chars);
  EXPECT_EQ(chars_to_text({}), "");
}

TEST(Utf8, TakeCharsCutsOnCharacterBoundaries) {
  struct TakeCase {
    std::string_view text;
    std::size_t n;
    std::string_view want;
  };
  // n counts characters, not bytes: 2 characters of the second text are 3 bytes. An n beyond the
  // end gives the whole text, and ill-formed bytes are cut but not repaired.
  const TakeCase cases[] = {
      {"", 3, ""},
      {"h\xC3\xA9llo", 0, ""},
      {"h\xC3\xA9llo", 2, "h\xC3\xA9"},
      {"h\xC3\xA9llo", 5, "h\xC3\xA9llo"},
      {"h\xC3\xA9llo", 99, "h\xC3\xA9llo"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 1, "\xF0\x9F\x98\x80"},
      {"e\xCC\x81x", 1, "e"},  // a combining mark is a character of its own
      {"a\xE2\x82" "b", 2, "a\xE2\x82"},  // one ill-formed subpart is one character
      {"\x80\x80", 1, "\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(take_chars(c.text, c.n), c.want)
        << testing::PrintToString(std::string(c.text)) << " n=" << c.n;
  }
}

// ICU's converter substitutes ill-formed subparts the same way; random bytes
// weighted towards the interesting ones check repair, validity and counts
// against it.
TEST(Utf8, AgreesWithIcuOnRandomBytes) {
  // Lead bytes of each length, bytes that can't occur in UTF-8, and the edges of the continuation
  // ranges: after E0, ED, F0 and F4 only part of 80 to BF is allowed.
  const unsigned char pool[] = {'a',  0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
  // Length 0 is included, so empty texts are compared too.
  std::uniform_int_distribution<int> length(0, 12);
  for (int round = 0; round < 20'000; ++round) {
    std::string text;
    for (int i = length(rng); i > 0; --i) text.push_back(static_cast<char>(pool[pick(rng)]));

    // UTF-16 needs no more units than UTF-8 has bytes: four bytes become two units, and an
    // ill-formed subpart becomes one. The extra unit leaves room for ICU's terminator.
    std::vector<UChar> utf16(text.size() + 1);
    int32_t utf16_size = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16_size, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, &substitutions, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    // The worst case is a text of stray bytes, each growing to the three bytes of U+FFFD.
    std::string icu_repaired(text.size() * 3 + 1, '\0');
    int32_t repaired_size = 0;
    u_strToUTF8(icu_repaired.data(), static_cast<int32_t>(icu_repaired.size()), &repaired_size,
                utf16.data(), utf16_size, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    icu_repaired.resize(static_cast<std::size_t>(repaired_size));

    SCOPED_TRACE(testing::PrintToString(text));
    const std::string repaired = to_valid_utf8(text);
    ASSERT_EQ(repaired, icu_repaired);
    // ICU counts its substitutions, so zero means that the text was well formed.
    ASSERT_EQ(valid_utf8(text), substitutions == 0);
    ASSERT_TRUE(valid_utf8(repaired));
    ASSERT_EQ(count_chars(text), count_chars(repaired));
    // Runs from the empty cut up to and including the whole text.
    for (std::size_t n = 0; n <= count_chars(text); ++n) {
      // Cutting the text then repairing equals repairing then cutting.
      ASSERT_EQ(to_valid_utf8(take_chars(text, n)), take_chars(repaired, n));
    }
  }
}

}  // namespace
}  // namespace corvalith::base
