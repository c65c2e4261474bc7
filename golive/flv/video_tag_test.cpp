/*
 * Checks the readers of video tag bodies against tags and SPS units put together field by field,
 * so the expected size or codec can be worked out by hand. Sizes are tested through whole sequence
 * headers, bit reading and byte removal on their own. The last test carries one description
 * through four tags to show what a later tag leaves in place.
 */
#include "golive/flv/video_tag.hpp"

#include <gtest/gtest.h>

#include "golive/testing/flv_samples.hpp"

namespace corvalith::golive {
namespace {

using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
using testing::avc_sequence_header;
using testing::sps_nal;
using testing::SpsFields;

TEST(AvcPictureSize, ReadsTheFirstUsableSps) {
  const Bytes full_hd = sps_nal({});
  struct Case {
    const char* what;
    Bytes tag;
    Size want;
  };
  Bytes cut = full_hd;
  cut.resize(4);
  // Crop counts are in units of two columns here: 480 + 480 = 960 units take away all 1,920, which
  // leaves no picture to report.
  Bytes whole_width_cropped = sps_nal({.crop_left = 480, .crop_right = 480, .crop_bottom = 0});
  // 33 + 1 = 34 map units of 16 rows make 544, doubled for fields to 1,088; a crop of 2 units of 4
  // rows leaves 1,080.
  Bytes interlaced = sps_nal({.height_units_minus1 = 33, .frame_mbs_only = false, .crop_bottom = 2});
  Bytes high = sps_nal({.profile = 100, .crop_bottom = 4});
  Bytes enhanced = avc_sequence_header({full_hd});
  enhanced[0] = 0x90;  // keyframe, sequence start
  // The FourCC takes the place of the legacy packet type and composition time, so the AVC record
  // still starts at byte 5.
  enhanced[1] = 'a', enhanced[2] = 'v', enhanced[3] = 'c', enhanced[4] = '1';
  Bytes hevc = avc_sequence_header({full_hd});
  // Codec id 12 over an unchanged AVC record: the header byte alone must rule it out.
  hevc[0] = 0x1C;
  Bytes no_sps = avc_sequence_header({});
  const Case cases[] = {
      {"1080p with a crop of 4 rows", avc_sequence_header({full_hd}), Size({1920, 1080})},
      {"a cut-short SPS before a good one", avc_sequence_header({cut, full_hd}), Size({1920, 1080})},
      {"a crop of the whole width", avc_sequence_header({whole_width_cropped}), std::nullopt},
      {"fields double the map units", avc_sequence_header({interlaced}), Size({1920, 1080})},
      {"a high-profile SPS", avc_sequence_header({high}), Size({1920, 1080})},
      {"the enhanced avc1 form", enhanced, Size({1920, 1080})},
      {"an HEVC header", hevc, std::nullopt},
      {"no SPS announced", no_sps, std::nullopt},
      {"shorter than 11 bytes", Bytes{0x17, 0, 0, 0, 0, 1, 0x42, 0, 0x28, 0xFF}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(avc_picture_size(c.tag), c.want) << c.what;
}

TEST(AvcPictureSize, EmulationPreventionBytesAreTakenOut) {
  EXPECT_EQ(sps_rbsp(Bytes{0x00, 0x00, 0x03, 0x01, 0x05}), (Bytes{0x00, 0x00, 0x01, 0x05}));
  EXPECT_EQ(sps_rbsp(Bytes{0x00, 0x00, 0x03, 0x00, 0x00, 0x03}), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

TEST(SpsBits, ScalingListDeltasOutsideTheirRangeFail) {
  testing::BitWriter w;
  w.se(-129);
  const Bytes bad = w.finish();
  SpsBits r(bad);
  EXPECT_FALSE(r.skip_scaling_list(16));
  testing::BitWriter zero;
  zero.se(-8);  // next becomes 0: the rest of the list repeats the last value without reading
  const Bytes good = zero.finish();
  SpsBits r2(good);
  EXPECT_TRUE(r2.skip_scaling_list(64));
}

TEST(NoteFlvVideoCodec, TakesTheCodecOfEveryTagAndTheSizeOfSequenceHeaders) {
  VideoDescription d;
  note_flv_video_codec(d, Bytes{0x27, 0x01, 0, 0, 0});
  EXPECT_EQ(d, (VideoDescription{VideoCodec::H264, std::nullopt, std::nullopt}));
  note_flv_video_codec(d, avc_sequence_header({sps_nal({})}));
  EXPECT_EQ(d, (VideoDescription{VideoCodec::H264, 1920, 1080}));
  note_flv_video_codec(d, Bytes{0x91, 'h', 'v', 'c', '1'});
  EXPECT_EQ(d.codec, VideoCodec::Hevc);
  EXPECT_EQ(d.width, 1920U) << "a tag without a size keeps the one known";
  // An unknown FourCC names no codec and must not clear the one known.
  note_flv_video_codec(d, Bytes{0x91, 'x', 'x', 'x', 'x'});
  EXPECT_EQ(d.codec, VideoCodec::Hevc);
}

}  // namespace
}  // namespace corvalith::golive
