/*
 * Checks the steps that need no FFmpeg, model or host: cutting speech into lines, writing them as
 * SRT and reading raw bytes as samples. Each test compares whole results, so times and numbering
 * are pinned along with the text.
 */
#include "engine/tasks/clip_subtitles.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvalith::engine {
namespace {

using studio::SpeechSegment;
using Lines = std::vector<SpeechSegment>;

// The accented case tells characters from bytes: 15 + 1 + 15 makes 31 characters, and adding " x"
// would make 33. The first line then ends at 31 * 1000 / 32 = 968, rounded down. With a reversed
// span the inner end stays at the start, and the last line keeps the segment's end.
TEST(ClipSubtitles, SpeechIsCutIntoTimedLinesOfAtMost32Characters) {
  struct Case {
    const char* name;
    Lines segments;
    Lines lines;
  };
  const Case cases[] = {
      {"one short segment", {{"hello world", 0, 1000}}, {{"hello world", 0, 1000}}},
      // Six words make 29 characters; a seventh would make 34.
      {"two lines timed by their characters",
       {{"abcd abcd abcd abcd abcd abcd efgh efgh", 0, 3800}},
       {{"abcd abcd abcd abcd abcd abcd", 0, 2900}, {"efgh efgh", 2900, 3800}}},
      {"characters, not bytes",
       {{"ééééééééééééééé ééééééééééééééé x", 0, 1000}},
       {{"ééééééééééééééé ééééééééééééééé", 0, 968}, {"x", 968, 1000}}},
      {"a long word stands alone",
       {{"abcdefghijklmnopqrstuvwxyz0123456789 a", 0, 370}},
       {{"abcdefghijklmnopqrstuvwxyz0123456789", 0, 360}, {"a", 360, 370}}},
      {"no words", {{" \t\u3000 ", 0, 500}}, {}},
      {"an end before the start",
       {{"abcd abcd abcd abcd abcd abcd efgh", 500, 100}},
       {{"abcd abcd abcd abcd abcd abcd", 500, 500}, {"efgh", 500, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_cue_lines(c.segments, kCueChars), c.lines);
  }
}

TEST(ClipSubtitles, SrtText) {
  EXPECT_EQ(build_srt_text({{"hello world", 0, 1000}}), "1\n00:00:00,000 --> 00:00:01,000\nhello world\n\n");
  // Blank lines take no number; an overlap is cut back; an empty span lasts 1 ms.
  EXPECT_EQ(
      build_srt_text(
          {{"  ", 0, 10}, {" a ", 3'723'004, 3'723'500}, {"b", 3'723'100, 3'723'100}, {"c", 360'000'000, 360'000'005}}),
      "1\n01:02:03,004 --> 01:02:03,100\na\n\n"
      "2\n01:02:03,100 --> 01:02:03,101\nb\n\n"
      "3\n100:00:00,000 --> 100:00:00,005\nc\n\n");
  EXPECT_EQ(build_srt_text({{" ", 0, 10}}), "");
}

// The bytes spell 0x3f800000 and 0xbf000000, and the two left over make no sample. The second
// check goes five samples past the limit.
TEST(ClipSubtitles, SamplesAreWholeLittleEndianFloats) {
  const std::vector<std::uint8_t> bytes{0, 0, 0x80, 0x3f, 0, 0, 0, 0xbf, 1, 2};
  EXPECT_EQ(samples_of(bytes), (std::vector<float>{1.0f, -0.5f}));
  EXPECT_EQ(samples_of(std::vector<std::uint8_t>((kSubtitleSamplesMax + 5) * 4)).size(), kSubtitleSamplesMax);
}

}  // namespace
}  // namespace corvalith::engine
