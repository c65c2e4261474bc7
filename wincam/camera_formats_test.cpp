/*
 * Pins the arithmetic and the ordering of the camera formats: the accepted limits, the rounding of
 * rates, the exact positions in the offered list and the packed Media Foundation values. The
 * expected lists depend on the nesting in offered_formats, where the layout changes fastest, then
 * the duration, then the size. A change to that nesting or to the standard sizes moves the indices
 * checked here.
 */
#include "wincam/camera_formats.hpp"

#include <gtest/gtest.h>

namespace corvalith::wincam {
namespace {

TEST(CameraFormats, ValidFormatsSpanTwoTo4kAnd120To1FramesPerSecond) {
  struct Case {
    CameraFormat format;
    bool valid;
  };
  // The first two cases sit on the limits and must pass: the largest size at the shortest
  // duration, and the smallest size at the longest. The others break a limit or evenness: 3842 is
  // too wide, 2161 is both odd and too high, 361 is odd, and 83,332 and 10,000,001 are each one
  // step outside the duration range.
  const Case cases[] = {
      {{83'333, 3840, 2160, PixelKind::Nv12}, true},   {{10'000'000, 2, 2, PixelKind::Yuy2}, true},
      {{333'333, 3842, 2160, PixelKind::Nv12}, false}, {{333'333, 3840, 2161, PixelKind::Nv12}, false},
      {{333'333, 1, 2, PixelKind::I420}, false},       {{333'333, 640, 362 - 1, PixelKind::I420}, false},
      {{83'332, 640, 360, PixelKind::Nv12}, false},    {{10'000'001, 640, 360, PixelKind::Nv12}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(valid_format(c.format), c.valid)
        << c.format.width << "x" << c.format.height << " @ " << c.format.frame_duration;
  }
}

TEST(CameraFormats, FramesPerSecondAndDurationsOfRates) {
  EXPECT_EQ(frames_per_second(333'333), 30U);
  EXPECT_EQ(frames_per_second(166'666), 60U);
  // 10,000,000 / 333,334 is just under 30 and rounds down to 29, so one unit more than the default
  // duration loses a whole frame per second.
  EXPECT_EQ(frames_per_second(333'334), 29U);
  // A duration of 0 is counted as 1, which gives the highest rate there is.
  EXPECT_EQ(frames_per_second(0), 10'000'000U);
  EXPECT_EQ(frames_per_second(10'000'001), 0U);
  EXPECT_EQ(duration_of_rate(60, 1), 166'666U);
  // 1001 × 10,000,000 / 30,000 is 333,666.67, and the fraction is dropped.
  EXPECT_EQ(duration_of_rate(30000, 1001), 333'666U);
  EXPECT_EQ(duration_of_rate(0, 1), 333'333U);
  EXPECT_EQ(duration_of_rate(30, 0), 333'333U);
}

TEST(CameraFormats, FrameBytesByKind) {
  // 1920 × 1080 is 2,073,600 pixels: one and a half bytes each make 3,110,400, and two bytes each
  // make 4,147,200.
  EXPECT_EQ(frame_bytes({333'333, 1920, 1080, PixelKind::Nv12}), 3'110'400U);
  EXPECT_EQ(frame_bytes({333'333, 1920, 1080, PixelKind::I420}), 3'110'400U);
  EXPECT_EQ(frame_bytes({333'333, 1920, 1080, PixelKind::Yuy2}), 4'147'200U);
  EXPECT_EQ(kind_of_fourcc(fourcc_of_kind(PixelKind::Yuy2)), PixelKind::Yuy2);
  EXPECT_EQ(kind_of_fourcc(0x56555949), std::nullopt);  // IYUV is not taken for I420
}

TEST(CameraFormats, WithNoWriterNineFormatsAt30) {
  // Three sizes, one duration and three layouts; with a single duration the size changes at every
  // third entry.
  const auto formats = offered_formats(std::nullopt);
  ASSERT_EQ(formats.size(), 9U);
  EXPECT_EQ(formats[0], (CameraFormat{333'333, 1920, 1080, PixelKind::Nv12}));
  EXPECT_EQ(formats[1], (CameraFormat{333'333, 1920, 1080, PixelKind::Yuy2}));
  EXPECT_EQ(formats[2], (CameraFormat{333'333, 1920, 1080, PixelKind::I420}));
  EXPECT_EQ(formats[3], (CameraFormat{333'333, 1280, 720, PixelKind::Nv12}));
  EXPECT_EQ(formats[8], (CameraFormat{333'333, 640, 360, PixelKind::I420}));
}

TEST(CameraFormats, TheWritersSizeAndRateComeFirst) {
  // The writer runs at 60/1 with 1280 × 720, a standard size at a rate that isn't the default.
  const auto at60 = offered_formats(camshare::FrameInfo{60, 1, 5, 1280, 720});
  ASSERT_EQ(at60.size(), 18U);  // 3 sizes × 2 durations × 3 kinds
  EXPECT_EQ(at60[0], (CameraFormat{166'666, 1280, 720, PixelKind::Nv12}));
  EXPECT_EQ(at60[2], (CameraFormat{166'666, 1280, 720, PixelKind::I420}));
  EXPECT_EQ(at60[3], (CameraFormat{333'333, 1280, 720, PixelKind::Nv12}));
  // Each size now takes six entries, three layouts at each of two durations, so index 6 starts the
  // second size. That is 1920 × 1080, because the writer's 1280 × 720 has moved to the front and
  // isn't repeated.
  EXPECT_EQ(at60[6], (CameraFormat{166'666, 1920, 1080, PixelKind::Nv12}));
  EXPECT_EQ(at60[17], (CameraFormat{333'333, 640, 360, PixelKind::I420}));

  // A standard size at 30 frames per second adds nothing.
  const auto small = offered_formats(camshare::FrameInfo{30, 1, 5, 640, 360});
  // Both the size and the duration are already standard, so the count stays at 3 × 1 × 3 and only
  // the order of the sizes changes.
  ASSERT_EQ(small.size(), 9U);
  EXPECT_EQ(small[0], (CameraFormat{333'333, 640, 360, PixelKind::Nv12}));
  EXPECT_EQ(small[3], (CameraFormat{333'333, 1920, 1080, PixelKind::Nv12}));
  EXPECT_EQ(small[6], (CameraFormat{333'333, 1280, 720, PixelKind::Nv12}));

  // A rate with a numerator of 0 is read as 30 frames per second.
  EXPECT_EQ(offered_formats(camshare::FrameInfo{0, 1, 5, 1920, 1080}).size(), 9U);
}

TEST(CameraFormats, ThePreferredFormatGoesFirstOnce) {
  // 800 × 600 isn't a standard size, so putting it first makes the nine formats ten.
  const CameraFormat unlisted{333'333, 800, 600, PixelKind::Nv12};
  const auto with_unlisted = with_preferred(offered_formats(std::nullopt), unlisted);
  ASSERT_EQ(with_unlisted.size(), 10U);
  EXPECT_EQ(with_unlisted[0], unlisted);

  // This format normally stands at index 4, the second layout of the second size; it must move to
  // the front, not be copied there.
  const CameraFormat listed{333'333, 1280, 720, PixelKind::Yuy2};
  const auto with_listed = with_preferred(offered_formats(std::nullopt), listed);
  ASSERT_EQ(with_listed.size(), 9U);
  EXPECT_EQ(with_listed[0], listed);
  EXPECT_EQ(std::count(with_listed.begin(), with_listed.end(), listed), 1);
  // The former first entry follows, so the rest keep their order.
  EXPECT_EQ(with_listed[1], (CameraFormat{333'333, 1920, 1080, PixelKind::Nv12}));
}

TEST(CameraFormats, MediaFoundationValuesPackSizeAndRate) {
  // 1920 is 0x780 in the high half and 1080 is 0x438 in the low half.
  EXPECT_EQ(mf_frame_size({333'333, 1920, 1080, PixelKind::Nv12}), 0x0000'0780'0000'0438ULL);
  // The rate isn't reduced to 30/1, so the exact duration can be read back from it.
  EXPECT_EQ(mf_frame_rate({333'333, 1920, 1080, PixelKind::Nv12}), 10'000'000ULL << 32 | 333'333);
  // A duration below 2 is written as 1, never as a rate over zero.
  EXPECT_EQ(mf_frame_rate({0, 640, 360, PixelKind::Nv12}), 10'000'000ULL << 32 | 1);
  EXPECT_EQ(mf_frame_rate({1, 640, 360, PixelKind::Nv12}), 10'000'000ULL << 32 | 1);
}

TEST(CameraFormats, FormatsReadFromMediaFoundationValues) {
  // The 64-bit parameters matter: shifting a 32-bit value by 32 would be undefined.
  const auto size = [](std::uint64_t w, std::uint64_t h) { return std::optional<std::uint64_t>(w << 32 | h); };
  const auto rate = [](std::uint64_t n, std::uint64_t d) { return std::optional<std::uint64_t>(n << 32 | d); };
  struct Case {
    std::optional<std::uint64_t> size, rate;
    std::optional<CameraFormat> format;
  };
  // 10,000,000/166,666 and 60/1 are different packed rates for the same duration. A zero on either
  // side of the rate falls back to 333,333, but a missing size gives no format. 641 is refused as
  // odd, and 121 frames per second because its duration of 82,644 is below the shortest allowed.
  const Case cases[] = {
      {size(1280, 720), rate(10'000'000, 166'666), CameraFormat{166'666, 1280, 720, PixelKind::Nv12}},
      {size(1280, 720), rate(60, 1), CameraFormat{166'666, 1280, 720, PixelKind::Nv12}},
      {size(640, 360), std::nullopt, CameraFormat{333'333, 640, 360, PixelKind::Nv12}},  // no rate: 30/1
      {size(640, 360), rate(0, 1), CameraFormat{333'333, 640, 360, PixelKind::Nv12}},
      {size(640, 360), rate(30, 0), CameraFormat{333'333, 640, 360, PixelKind::Nv12}},
      {std::nullopt, rate(30, 1), std::nullopt},
      {size(641, 360), rate(30, 1), std::nullopt},
      {size(3840, 2160), rate(121, 1), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_from_mf_values(c.size, c.rate), c.format)
        << (c.size ? *c.size >> 32 : 0) << "x" << (c.size ? *c.size & 0xFFFF'FFFF : 0) << " rate "
        << (c.rate ? *c.rate >> 32 : 0) << "/" << (c.rate ? *c.rate & 0xFFFF'FFFF : 0);
  }
  // A type written for a format reads back as it.
  const CameraFormat f{166'666, 1920, 1080, PixelKind::Nv12};
  // This holds for NV12 only, since the packed values carry no layout and the reader fills in
  // NV12.
  EXPECT_EQ(format_from_mf_values(mf_frame_size(f), mf_frame_rate(f)), f);
}

}  // namespace
}  // namespace corvalith::wincam
