/*
 * Turns one pixel into a URL, decodes it back and reads the picture's size from the JPEG bytes,
 * then checks the failure text.
 */
#include "studio/bridge/picture_data_url.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "base/text/base64.hpp"

namespace corvalith::studio {
namespace {

TEST(PictureDataUrl, AJpegInsideADataUrl) {
  const std::vector<std::uint8_t> pixel = {200, 100, 50, 255};
  const auto url = picture_data_url(pixel, 1, 1, true, "picker");
  ASSERT_TRUE(url.has_value()) << url.error();
  constexpr std::string_view kPrefix = "data:image/jpeg;base64,";
  ASSERT_TRUE(url->starts_with(kPrefix));
  const auto jpeg = base::decode_base64(std::string_view(*url).substr(kPrefix.size()));
  ASSERT_TRUE(jpeg.has_value());
  ASSERT_GE(jpeg->size(), 4U);
  // Where char is signed, 0xFF would compare as -1 without the cast.
  EXPECT_EQ(static_cast<unsigned char>((*jpeg)[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>((*jpeg)[1]), 0xD8);  // start of image
  // The frame header gives the size: 1 by 1.
  const auto sof = jpeg->find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Two marker bytes, two length bytes and one precision byte come first, so height and width
  // start at offset 5, two bytes each. The explicit 4 keeps the string from ending at its first
  // zero.
  EXPECT_EQ(jpeg->substr(sof + 5, 4), std::string("\x00\x01\x00\x01", 4));

  // A width of zero makes the encoder fail.
  const auto failed = picture_data_url(pixel, 0, 1, true, "picker");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("\"picker\"'s picture couldn't be made (")) << failed.error();
}

}  // namespace
}  // namespace corvalith::studio
