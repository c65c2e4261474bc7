/*
 * Runs the parser over a table of headers for a 1000-byte file, and over an empty file.
 */
#include "server/http/byte_range.hpp"

#include <gtest/gtest.h>

namespace corvalith::server {
namespace {

TEST(ByteRange, SingleRangesOfAThousandBytes) {
  struct Case {
    std::string_view header;
    std::optional<ByteRange> want;
  };
  // The good rows cover the three forms, clamping, inner spaces and a single plus sign. The others
  // each break one rule, among them the case of the unit, a missing dash, a zero suffix and a
  // number one above the largest 64-bit value.
  const Case cases[] = {
      {"bytes=0-499", ByteRange{0, 499}},
      {"bytes=500-", ByteRange{500, 999}},
      {"bytes=-200", ByteRange{800, 999}},
      {"bytes=-5000", ByteRange{0, 999}},
      {"bytes=900-5000", ByteRange{900, 999}},
      {"  bytes= 5 - 9 ", ByteRange{5, 9}},
      {"bytes=+5-+9", ByteRange{5, 9}},
      {"bytes=1000-", std::nullopt},
      {"bytes=500-400", std::nullopt},
      {"bytes=-0", std::nullopt},
      {"bytes=0-1,5-9", std::nullopt},
      {"items=0-9", std::nullopt},
      {"Bytes=0-9", std::nullopt},
      {"bytes=5", std::nullopt},
      {"bytes=-", std::nullopt},
      {"bytes=a-9", std::nullopt},
      {"bytes=18446744073709551616-", std::nullopt},
      {"bytes=++5-9", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_byte_range(c.header, 1000), c.want) << c.header;
}

TEST(ByteRange, AnEmptyFileHasNoRange) {
  // Both an open range and a suffix are tried, since they compute their end in different branches.
  EXPECT_EQ(parse_byte_range("bytes=0-", 0), std::nullopt);
  EXPECT_EQ(parse_byte_range("bytes=-1", 0), std::nullopt);
}

}  // namespace
}  // namespace corvalith::server
