/*
 * Compares the exports with their exact expected text, so a change to a column, a separator or the
 * rounding shows up here. The `marker` helper gives all markers the same `at`, which is why the
 * last CSV column repeats.
 */
#include <gtest/gtest.h>

#include "core/moments/moment_exports.hpp"

namespace corvalith::core {
namespace {

Marker marker(std::optional<std::int64_t> offset, std::string label, MomentKind kind = MomentKind::Scene) {
  Marker m;
  m.at = 1'700'000'000'000;
  m.offset_ms = offset;
  m.kind = kind;
  m.label = std::move(label);
  return m;
}

TEST(MomentExports, Spreadsheet) {
  // Covers a negative offset and a label that starts like a formula; the apostrophe is expected in
  // the CSV but not in the plain text.
  Marker a = marker(-4'500, "=SUM(A1)", MomentKind::Tip);
  a.platform = Platform::Youtube;
  a.clip = true;
  const Marker ms[] = {a, marker(std::nullopt, "say \"hi\"\nnow", MomentKind::Manual),
                       marker(360'000'000, "long", MomentKind::ChatSpike)};
  EXPECT_EQ(markers_to_csv(ms),
            "timecode,offset_seconds,kind,label,platform,clip,unix_ms\n"
            "00:00:00,-4,tip,\"'=SUM(A1)\",YouTube,yes,1700000000000\n"
            ",,manual,\"say \"\"hi\"\" now\",,no,1700000000000\n"
            "100:00:00,360000,chat_spike,\"long\",,no,1700000000000\n");
  EXPECT_EQ(markers_to_text(ms), "00:00:00  =SUM(A1) [clip saved]\n--:--:--  say \"hi\" now\n100:00:00  long\n");
  EXPECT_EQ(markers_to_text({}), "");
}

TEST(MomentExports, Chapters) {
  // "b" takes over the chapter of "a", which leaves two, one below the minimum.
  const Marker close[] = {marker(3'000, "a"), marker(8'000, "b"), marker(15'000, "c")};
  EXPECT_EQ(to_text(youtube_chapters(close).error()),
            "YouTube needs at least 3 chapters, 10 seconds apart; this stream has 2. Scene changes and big moments make "
            "them.");
  // Given out of order. The marker without an offset, the first chatter and the blank label drop
  // out, so three chapters and the added "Start" remain.
  const Marker apart[] = {marker(60'000, "third"), marker(20'000, "first"), marker(std::nullopt, "x"),
                          marker(30'000, "chatter", MomentKind::FirstChatter), marker(40'000, "  se\tcond <b> "),
                          marker(50'000, "   ")};
  EXPECT_EQ(youtube_chapters(apart).value(), "0:00 Start\n0:20 first\n0:40 se cond b\n1:00 third\n");
  std::vector<Marker> many;
  // Sixty hourly markers and "Start" make 61 chapters, cut to 50, so "m49" is the last one kept.
  for (int i = 1; i <= 60; ++i) many.push_back(marker(i * 3'600'000LL, "m" + std::to_string(i)));
  const std::string text = youtube_chapters(many).value();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 50);
  EXPECT_TRUE(text.find("1:00:00 m1\n") != std::string::npos);
  EXPECT_EQ(chapter_line(-5, "x"), "0:00 x\n");
  EXPECT_EQ(chapter_line(3'725'000, "x"), "1:02:05 x\n");
}

TEST(MomentExports, TimestampLines) {
  std::string out;
  // Seconds are cut, not rounded: 59,999 ms stays at 0:59.
  timestamp_line(out, 59'999, "a");
  timestamp_line(out, 3'600'000, "b");
  timestamp_line(out, -5, "c");
  timestamp_line(out, 750'000, "d");
  EXPECT_EQ(out, "0:59 a\n1:00:00 b\n0:00 c\n12:30 d\n");
}

}  // namespace
}  // namespace corvalith::core
