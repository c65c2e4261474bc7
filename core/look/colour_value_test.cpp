#include "core/look/colour_value.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(ColourValue, HashAndHexDigitsOrTransparent) {
  for (std::string_view ok : {"#fff", "#ffff", "#ffffff", "#ffffff80", "#A0b1C2", "transparent"}) {
    EXPECT_TRUE(is_colour_value(ok)) << ok;
  }
  for (std::string_view bad : {"#", "#ff", "#fffff", "fff", "Transparent", "#ggg", "", "#fff ", "ffff"}) {
    EXPECT_FALSE(is_colour_value(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvalith::core
