/*
 * Compares the tag builders' output with byte lists written out by hand. The table in the video
 * test calls the builders while it is being filled, so the loop after it just compares bodies and
 * time stamps and names the row that differs.
 */
#include "ziroraraz/flv/flv_tags.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

using Bytes = std::vector<std::uint8_t>;

EncodedVideoPacket packet(std::int64_t pts, std::int64_t dts, bool key, Bytes payload = {0xAA, 0xBB}) {
  return {std::move(payload), pts, dts, key};
}

TEST(FlvTags, AudioBodies) {
  EXPECT_EQ(flv_aac_header_body(Bytes{0x11, 0x90}), (Bytes{0xAF, 0x00, 0x11, 0x90}));
  EXPECT_EQ(ertmp_track_audio_body(2, true, Bytes{0x11, 0x90}),
            (Bytes{0x95, 0x00, 'm', 'p', '4', 'a', 0x02, 0x11, 0x90}));
  // An empty payload leaves the seven header bytes alone.
  EXPECT_EQ(ertmp_track_audio_body(1, false, Bytes{}), (Bytes{0x95, 0x01, 'm', 'p', '4', 'a', 0x01}));
}

TEST(FlvTags, VideoBodiesByteForByte) {
  // Not zero, so a builder that forgot to subtract it would give time stamps 5,000 ms too high.
  const std::int64_t base = 5'000'000;
  struct Case {
    const char* what;
    VideoTagBody got;
    Bytes want;
    std::optional<std::uint32_t> ts;
  };
  // 1,000,499 µs and 1,067,232 µs after the base: 1000 and 1067 ms, so cts 67 (0x43).
  const auto b_frame = packet(base + 1'067'232, base + 1'000'499, false);
  // With pts equal to dts the cts is 0, which picks the shorter header in the forms that have one.
  const auto still = packet(base + 40'000, base + 40'000, true);
  // The last three rows test the limits. 10,000 s is 10,000,000 ms, above 8,388,607, so the cts is
  // written as 7F FF FF. Times before the base both become 0. Fifty days is 4,320,000,000 ms,
  // above the 4,294,967,295 that 32 bits hold, so there is a body but no time stamp.
  const Case cases[] = {
      {"avc multitrack with cts", ertmp_track_avc_body(3, b_frame, base),
       {0xA6, 0x01, 'a', 'v', 'c', '1', 0x03, 0x00, 0x00, 0x43, 0xAA, 0xBB}, 1000},
      {"avc multitrack without cts", ertmp_track_avc_body(0, still, base),
       {0x96, 0x03, 'a', 'v', 'c', '1', 0x00, 0xAA, 0xBB}, 40},
      {"hevc with cts", flv_video_body(true, b_frame, base), {0xA1, 'h', 'v', 'c', '1', 0x00, 0x00, 0x43, 0xAA, 0xBB}, 1000},
      {"hevc key without cts", flv_video_body(true, still, base), {0x93, 'h', 'v', 'c', '1', 0xAA, 0xBB}, 40},
      {"classic avc", flv_video_body(false, b_frame, base), {0x27, 0x01, 0x00, 0x00, 0x43, 0xAA, 0xBB}, 1000},
      {"classic avc zero cts", flv_video_body(false, still, base), {0x17, 0x01, 0x00, 0x00, 0x00, 0xAA, 0xBB}, 40},
      {"cts capped", flv_video_body(false, packet(base + 10'000'000'000LL, base, true, {}), base),
       {0x17, 0x01, 0x7F, 0xFF, 0xFF}, 0},
      {"before the base", flv_video_body(false, packet(base - 5, base - 10, true, {}), base),
       {0x17, 0x01, 0x00, 0x00, 0x00}, 0},
      {"fifty days on", flv_video_body(false, packet(base + 4'320'000'000'000LL, base + 4'320'000'000'000LL, true, {}), base),
       {0x17, 0x01, 0x00, 0x00, 0x00}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.body, c.want) << c.what;
    EXPECT_EQ(c.got.timestamp_ms, c.ts) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
