/*
 * Feeds built AVC and HEVC tags through the parser and the frame converter and compares whole byte
 * strings. The frame test first parses a sequence header, because conversion needs the resulting
 * config. Damaged input is made by dropping the last byte of a valid tag.
 */
#include "golive/flv/video_config.hpp"

#include <gtest/gtest.h>

#include "golive/testing/flv_samples.hpp"

namespace corvalith::golive {
namespace {

using testing::avc_frame;
using testing::avc_sequence_header;
using testing::sps_nal;

Bytes with_start(const Bytes& nal) {
  Bytes out{0, 0, 0, 1};
  put_bytes(out, nal);
  return out;
}

TEST(ParseVideoConfig, AvcRecordGivesItsParameterSetsInAnnexBForm) {
  const Bytes sps = sps_nal({});
  const auto config = parse_video_config(avc_sequence_header({sps}));
  ASSERT_TRUE(config);
  Bytes want = with_start(sps);
  put_bytes(want, with_start(testing::kPps));
  EXPECT_EQ(config->param_sets, want);
  EXPECT_EQ(config->nal_length_size, 4);
  EXPECT_FALSE(config->hevc);

  Bytes truncated = avc_sequence_header({sps});
  truncated.pop_back();
  EXPECT_FALSE(parse_video_config(truncated)) << "a PPS that runs past the end fails the whole record";
  Bytes other = avc_sequence_header({sps});
  // 0x90 sets the enhanced bit with packet type 0, so the codec now comes from the FourCC "vp09",
  // which the parser doesn't accept.
  other[0] = 0x90, other[1] = 'v', other[2] = 'p', other[3] = '0', other[4] = '9';
  EXPECT_FALSE(parse_video_config(other));
}

TEST(ParseVideoConfig, HevcRecordKeepsEveryArrayInOrder) {
  Bytes t{0x1C, 0x00, 0x00, 0x00, 0x00};
  // These 21 bytes, the length-size byte at index 21 and the array count at index 22 make up the
  // 23 fixed bytes of the record.
  Bytes record(21, 0);
  record[0] = 1;
  put_u8(record, 0xFF);  // lengthSizeMinusOne 3
  put_u8(record, 4);     // arrays: VPS, SPS, PPS, SEI
  for (std::uint8_t type : {32, 33, 34, 39}) {
    put_u8(record, type);
    put_u16(record, 1);
    put_u16(record, 3);
    // The NAL type sits one bit up in the first header byte, so type 32 is written as 0x40.
    put_bytes(record, Bytes{static_cast<std::uint8_t>(type << 1), 0x01, type});
  }
  put_bytes(t, record);
  const auto config = parse_video_config(t);
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->hevc);
  Bytes want;
  for (std::uint8_t type : {32, 33, 34, 39}) put_bytes(want, with_start(Bytes{static_cast<std::uint8_t>(type << 1), 1, type}));
  EXPECT_EQ(config->param_sets, want);
}

TEST(VideoTagToAnnexb, KeyframesCarryTheParameterSetsAndCutNalUnitsStopQuietly) {
  const auto config = parse_video_config(avc_sequence_header({sps_nal({})}));
  ASSERT_TRUE(config);
  const Bytes idr{0x65, 0x88, 0x84};
  const Bytes slice{0x41, 0x9A};
  const auto key = video_tag_to_annexb(*config, avc_frame(true, 40, {idr}), true);
  ASSERT_TRUE(key);
  Bytes want{0, 0, 0, 1, 0x09, 0xF0};
  put_bytes(want, config->param_sets);
  put_bytes(want, with_start(idr));
  EXPECT_EQ(key->data, want);
  EXPECT_EQ(key->cts_ms, 40);
  EXPECT_TRUE(key->keyframe);

  // The lost byte belongs to the last unit, whose prefix still says 3 while 2 bytes remain. The
  // negative time also checks the sign extension.
  Bytes cut = avc_frame(false, -20, {slice, idr});
  cut.pop_back();
  const auto delta = video_tag_to_annexb(*config, cut, false);
  ASSERT_TRUE(delta);
  EXPECT_EQ(delta->data, with_start(slice)) << "the unit that runs past the end is left out";
  EXPECT_EQ(delta->cts_ms, -20);
  EXPECT_FALSE(video_tag_to_annexb(*config, Bytes{0x17, 0x00, 0, 0, 0}, false)) << "a sequence header is no frame";
}

}  // namespace
}  // namespace corvalith::golive
