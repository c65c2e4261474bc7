/*
 * Pins how encoder ids are matched, whatever their case, and which sign wins when id, backend and
 * graphics card disagree.
 */
#include "golive/plan/encoder_family.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

TEST(EncoderFamilyTest, SoftwareEncodersByTheirIds) {
  for (const char* id : {"obs_x264", "libx264", "SVT-AV1", "OBS_X264", "software"}) EXPECT_TRUE(encoder_class(id)) << id;
  for (const char* id : {"h264_nvenc", "ffmpeg_hardware", ""}) EXPECT_FALSE(encoder_class(id)) << id;
}

TEST(EncoderFamilyTest, NvencByIdThenBackendThenCard) {
  struct Case {
    const char* id;
    std::optional<std::string_view> backend;
    bool nvidia;
    bool want;
  };
  // Rows set the signs against each other: an NVENC id beats a "qsv" backend, an "amf" backend
  // beats an NVIDIA card, and the card decides for "ffmpeg_hardware" without a backend.
  const Case cases[] = {
      {"jim_nvenc", "qsv", false, true},  {"H264_NVENC", std::nullopt, false, true},
      {"ffmpeg_hardware", "amf", true, false}, {"ffmpeg_hardware", std::nullopt, true, true},
      {"h264_qsv", std::nullopt, true, false}, {"ffmpeg_hardware", std::nullopt, false, false},
      {"h264_vaapi", "nvenc", false, true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_nvenc_encoder(c.id, c.backend, c.nvidia), c.want) << c.id;
}

}  // namespace
}  // namespace corvalith::golive
