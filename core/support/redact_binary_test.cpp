#include "core/support/redact_binary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes utf16(std::u16string_view s) {
  Bytes out;
  for (char16_t u : s) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kNoise = {0x00, 0x01, 0xFF, 0x02, 0x00};

Bytes redacted(Bytes buf, std::vector<std::string> secrets, std::vector<std::string> names) {
  std::size_t size = buf.size();
  redact_binary_in_place(buf, secrets, names);
  EXPECT_EQ(buf.size(), size);
  return buf;
}

TEST(RedactBinary, KnownValuesInBothEncodings) {
  struct Case {
    Bytes in;
    std::vector<std::string> secrets, names;
    Bytes want;
  };
  const Case cases[] = {
      {cat({kNoise, bytes("TOKn"), kNoise}), {"tokN"}, {}, cat({kNoise, bytes("****"), kNoise})},
      {cat({kNoise, utf16(u"tOkN"), kNoise}), {"TokN"}, {}, cat({kNoise, utf16(u"****"), kNoise})},
      // At an odd offset too.
      {cat({{0x01}, utf16(u"ToKn"), kNoise}), {"tokn"}, {}, cat({{0x01}, utf16(u"****"), kNoise})},
      // Too short to be sought as known values, and too short a run for the patterns.
      {cat({kNoise, bytes("abc"), kNoise, bytes("al"), kNoise}), {"abc"}, {"al"},
       cat({kNoise, bytes("abc"), kNoise, bytes("al"), kNoise})},
      // A name in another script, in its upper-case form.
      {cat({kNoise, utf16(u"\u00d6L\u00c7\u00dc"), kNoise}), {}, {"\u00f6l\u00e7\u00fc"},
       cat({kNoise, utf16(u"****"), kNoise})},
      // Each value is sought in the buffer as it was: overlapping values are both covered.
      {cat({kNoise, bytes("abcdef"), kNoise}), {"abcd"}, {"cdef"}, cat({kNoise, bytes("******"), kNoise})},
  };
  for (const auto& c : cases) EXPECT_EQ(redacted(c.in, c.secrets, c.names), c.want);
}

TEST(RedactBinary, TextRunsGoThroughThePatterns) {
  struct Case {
    Bytes in;
    Bytes want;
  };
  const Case cases[] = {
      {cat({kNoise, bytes("x ::1"), kNoise}), cat({kNoise, bytes("x ::1"), kNoise})},     // 5 bytes: left alone
      {cat({kNoise, bytes("xy ::1"), kNoise}), cat({kNoise, bytes("xy ***"), kNoise})},   // 6 bytes: examined
      {cat({kNoise, bytes("-----BEGIN PRIVATE KEY-----\nAAAA\nBBBB\n-----END PRIVATE KEY-----"), kNoise}),
       cat({kNoise, bytes("-----BEGIN PRIVATE KEY-----\n****\n****\n-----END PRIVATE KEY-----"), kNoise})},
      {cat({kNoise, bytes("to \u00e9a@b.cd"), kNoise}), cat({kNoise, bytes("to \u00e9******"), kNoise})},
      {cat({kNoise, utf16(u"ip 10.1.2.3\nok"), kNoise}), cat({kNoise, utf16(u"ip ********\nok"), kNoise})},
      {cat({{0x07}, utf16(u"/home/\u0410\u043d\u044f/x"), kNoise}),
       cat({{0x07}, utf16(u"/home/***/x"), kNoise})},
  };
  for (const auto& c : cases) EXPECT_EQ(redacted(c.in, {}, {}), c.want);
}

TEST(RedactBinary, Utf16OccurrencesAlone) {
  Bytes buf = cat({utf16(u"xTOK1x"), {0x00}, utf16(u"tok1"), bytes("TOK1")});
  redact_utf16_occurrences(buf, "Tok1");
  EXPECT_EQ(buf, cat({utf16(u"x****x"), {0x00}, utf16(u"****"), bytes("TOK1")}));
  Bytes tiny = {0x41};
  redact_utf16_occurrences(tiny, "A");
  EXPECT_EQ(tiny, Bytes{0x41});
}

TEST(RedactBinary, EmptyAndArbitraryBuffers) {
  Bytes empty;
  redact_binary_in_place(empty, std::vector<std::string>{"secret"}, {});
  EXPECT_TRUE(empty.empty());
  Bytes junk;
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> 13));
  Bytes copy = junk;
  redact_binary_in_place(copy, std::vector<std::string>{"\xff\xfe\xfd\xfc"}, std::vector<std::string>{"\xc3"});
  EXPECT_EQ(copy.size(), junk.size());
}

}  // namespace
}  // namespace corvalith::core
