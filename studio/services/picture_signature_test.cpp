#include "studio/services/picture_signature.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace corvalith::studio {
namespace {

TEST(PictureSignature, BrightnessSpreadAndSignature) {
  // FNV-1a 64 of the single byte 0.
  EXPECT_EQ(picture_signature(std::vector<std::uint8_t>{0, 0, 0, 255}),
            (PictureSignature{0xAF63BD4C8601B7DFULL, 0, 0}));
  const auto two = picture_signature(std::vector<std::uint8_t>{0, 0, 0, 0, 255, 255, 255, 0});
  EXPECT_EQ(two.luma, 127);
  EXPECT_EQ(two.spread, 127);
  EXPECT_EQ(picture_signature(std::vector<std::uint8_t>{10, 10, 10, 1, 99}),
            picture_signature(std::vector<std::uint8_t>{10, 10, 10, 200}));  // alpha and a partial pixel ignored
  EXPECT_EQ(picture_signature({}).sig, 0xCBF29CE484222325ULL);
  // Under 4 steps of brightness the signature holds; past them it changes.
  const auto base = picture_signature(std::vector<std::uint8_t>{100, 100, 100, 255});
  EXPECT_EQ(picture_signature(std::vector<std::uint8_t>{101, 101, 101, 255}).sig, base.sig);
  EXPECT_NE(picture_signature(std::vector<std::uint8_t>{108, 108, 108, 255}).sig, base.sig);
}

}  // namespace
}  // namespace corvalith::studio
