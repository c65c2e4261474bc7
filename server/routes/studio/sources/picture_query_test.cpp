/*
 * Pins how a picture query is read, with one table of queries and their values and one of refusals
 * and their exact words.
 */
#include "server/routes/studio/sources/picture_query.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvalith::server {
namespace {

TEST(PictureQuery, ReadsItsFourMembersWithTheirDefaults) {
  struct Case {
    std::optional<std::string_view> query;
    PictureQuery read;
  };
  // %2B is a plus sign, which a number may start with, while a bare + in a scene name is a space.
  // 4294967295 is the largest 32-bit width. Keys are matched by case, so W is unknown, and unknown
  // keys may repeat.
  const Case cases[] = {
      {std::nullopt, {std::nullopt, std::nullopt, 256, false}},
      {"", {std::nullopt, std::nullopt, 256, false}},
      {"w=480&filters=true", {std::nullopt, std::nullopt, 480, true}},
      {"w=%2B64&filters=false", {std::nullopt, std::nullopt, 64, false}},
      {"w=0", {std::nullopt, std::nullopt, 0, false}},
      {"w=4294967295", {std::nullopt, std::nullopt, 4294967295U, false}},
      {"item=-3&scene=Main%20Scene", {"Main Scene", -3, 256, false}},
      {"scene=Main+Scene&item=%2B7", {"Main Scene", 7, 256, false}},
      {"fresh=1&W=5&fresh=2", {std::nullopt, std::nullopt, 256, false}},
  };
  for (const auto& c : cases) {
    const auto read = read_picture_query(c.query);
    ASSERT_TRUE(read) << c.query.value_or("(none)") << ": " << read.error();
    EXPECT_EQ(*read, c.read) << c.query.value_or("(none)");
  }
}

TEST(PictureQuery, RefusesWhatDoesntReadInTheReadersWords) {
  struct Case {
    std::string_view query;
    std::string_view why;
  };
  // The numbers lie one past the ends of their types. w is unsigned and takes no minus sign, not
  // even in -0. A repeat is refused even when both values agree.
  const Case cases[] = {
      {"filters=1", "provided string was not `true` or `false`"},
      {"filters=TRUE", "provided string was not `true` or `false`"},
      {"w=-1", "invalid digit found in string"},
      {"w=-0", "invalid digit found in string"},
      {"w=4294967296", "number too large to fit in target type"},
      {"w=", "cannot parse integer from empty string"},
      {"w=12px", "invalid digit found in string"},
      {"item=3.5", "invalid digit found in string"},
      {"item=-9223372036854775809", "number too small to fit in target type"},
      {"w=10&w=20", "duplicate field `w`"},
      {"scene=A&scene=A", "duplicate field `scene`"},
      {"item=1&item=1", "duplicate field `item`"},
      {"filters=true&filters=true", "duplicate field `filters`"},
  };
  for (const auto& c : cases) {
    const auto read = read_picture_query(c.query);
    // Must stop the test here, because error() may not be read from a result that holds a value.
    ASSERT_FALSE(read) << c.query;
    EXPECT_EQ(read.error(), c.why) << c.query;
  }
}

}  // namespace
}  // namespace corvalith::server
