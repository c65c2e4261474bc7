#include "base/text/base64.hpp"

#include <gtest/gtest.h>

namespace corvalith::base {
namespace {

TEST(Base64, DecodesStandardTextAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> want;
  };
  const Case kCases[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"AP8A", std::string_view("\0\xff\0", 3)},
      {"+/+/", "\xfb\xff\xbf"},
      {"QQ=", std::nullopt},       // not a multiple of 4
      {"Q===", std::nullopt},      // three pads
      {"QQ==QQ==", std::nullopt},  // padding inside
      {"QU=D", std::nullopt},
      {"QU!D", std::nullopt},      // outside the alphabet
      {"-_-_", std::nullopt},      // the URL alphabet is another one
      {" QUJ", std::nullopt},      // no spaces, also not at the ends
      {"QUJD\n", std::nullopt},
      {"QR==", std::nullopt},      // bits left over: not canonical
      {"QUJ=", std::nullopt},
  };
  for (const auto& c : kCases) {
    const auto got = decode_base64(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.text;
    }
  }
}

}  // namespace
}  // namespace corvalith::base

namespace corvalith::base {
namespace {

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(encode_base64(""), "");
  EXPECT_EQ(encode_base64("f"), "Zg==");
  EXPECT_EQ(encode_base64("fo"), "Zm8=");
  EXPECT_EQ(encode_base64("foo"), "Zm9v");
  const std::string bytes("\x00\xff\xfe\x01", 4);
  EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes);
}

}  // namespace
}  // namespace corvalith::base
