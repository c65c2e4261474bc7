#include "ziroraraz/encode/video_packets.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

// An FLV video tag: frame type and codec, AVC packet type, 3 bytes of composition time, data.
EncodedPacket avc_tag(std::uint8_t frame_type, std::uint8_t packet_type, std::vector<std::uint8_t> data,
                      std::uint8_t tag_type = 9, std::uint8_t codec = 7) {
  EncodedPacket p;
  p.tag_type = tag_type;
  p.data = {static_cast<std::uint8_t>(frame_type << 4 | codec), packet_type, 0, 0, 40};
  p.data.insert(p.data.end(), data.begin(), data.end());
  return p;
}

TEST(VideoPacketsFromFlv, HeadersSetTheConfigurationAndPicturesTakeQueuedTimes) {
  std::deque<std::int64_t> times{1000, 2000};
  std::optional<std::vector<std::uint8_t>> config;
  std::vector<EncodedPacket> batch;
  batch.push_back(avc_tag(1, 0, {0xA1}));
  batch.push_back(avc_tag(1, 1, {0, 0, 0, 1, 0x65}));
  batch.push_back(avc_tag(1, 0, {0xB2, 0xB3}));
  batch.push_back(avc_tag(2, 1, {}));  // exactly 5 bytes: an empty sample
  const auto out = video_packets_from_flv(std::move(batch), times, config);
  EXPECT_EQ(config, (std::vector<std::uint8_t>{0xB2, 0xB3}));
  ASSERT_EQ(out.size(), 2U);
  EXPECT_TRUE(out[0].keyframe);
  EXPECT_EQ(out[0].payload, (std::vector<std::uint8_t>{0, 0, 0, 1, 0x65}));
  EXPECT_EQ(out[0].pts_us, 1000);
  EXPECT_EQ(out[0].dts_us, 1000);  // the composition offset is not used
  EXPECT_FALSE(out[1].keyframe);
  EXPECT_TRUE(out[1].payload.empty());
  EXPECT_EQ(out[1].pts_us, 2000);
  EXPECT_TRUE(times.empty());
}

TEST(VideoPacketsFromFlv, OtherTagsAndPicturesWithoutATimeAreSkipped) {
  std::deque<std::int64_t> times;
  std::optional<std::vector<std::uint8_t>> config;
  std::vector<EncodedPacket> batch;
  batch.push_back(avc_tag(1, 1, {0x65}));                // no time queued yet: dropped
  batch.push_back(avc_tag(1, 0, {0xA1}, 8));             // audio
  batch.push_back(avc_tag(1, 0, {0xA1}, 18));            // script data
  batch.push_back(avc_tag(1, 0, {0xA1}, 9, 12));         // HEVC codec id
  batch.push_back(avc_tag(1, 2, {}));                    // end of sequence
  batch.push_back(EncodedPacket{9, 0, {0x17, 0, 0, 0}});  // too short
  EXPECT_TRUE(video_packets_from_flv(std::move(batch), times, config).empty());
  EXPECT_FALSE(config.has_value());

  // The dropped picture did not use up a time queued later.
  times.push_back(5000);
  std::vector<EncodedPacket> next;
  next.push_back(avc_tag(2, 1, {0x41}));
  const auto out = video_packets_from_flv(std::move(next), times, config);
  ASSERT_EQ(out.size(), 1U);
  EXPECT_EQ(out[0].pts_us, 5000);
}

}  // namespace
}  // namespace corvalith::ziroraraz
