/*
 * Runs the query readers directly on query texts, with no server. Accepted queries are checked
 * against the defaults, the width cap and the number-or-text choice for `value`. Refused ones are
 * checked against the exact reason, since the routes put that text in their answers.
 */
#include "server/routes/studio/sources/still_query.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/json.hpp"
#include "server/routes/studio/query_values.hpp"

namespace corvalith::server {
namespace {

TEST(StillQuery, ReadsTheDeviceQueryWithItsDefaultsAndItsCap) {
  struct Case {
    std::string_view query;
    // Compared as JSON text so that the type shows: `7` is a number, `"7"` would be text.
    std::string value;  // as JSON
    std::uint32_t w;
    bool fresh;
  };
  // The fields may come in any order. `007` loses its zeros as a number, `%2B5` decodes to `+5`
  // and reads as 5, and the long run of nines exceeds a signed 64-bit integer and stays text.
  // `fresh` ignores case and surrounding spaces, and an empty one is false.
  const Case cases[] = {
      {"kind=v4l2_input&key=device_id&value=%2Fdev%2Fvideo0", R"("/dev/video0")", 240, false},
      {"value=007&key=display&kind=monitor_capture&w=1000", "7", 320, false},
      {"kind=k&key=k&value=%2B5&w=10", "5", 10, false},
      {"kind=k&key=k&value=-12", "-12", 240, false},
      {"kind=k&key=k&value=1.5", R"("1.5")", 240, false},
      {"kind=k&key=k&value=-", R"("-")", 240, false},
      {"kind=k&key=k&value=%2B-3", R"("+-3")", 240, false},
      {"kind=k&key=k&value=99999999999999999999", R"("99999999999999999999")", 240, false},
      {"kind=k&key=k&value=", R"("")", 240, false},
      {"kind=k&key=k&value=x&fresh=%20TRUE%20", R"("x")", 240, true},
      {"kind=k&key=k&value=x&fresh=Yes", R"("x")", 240, true},
      {"kind=k&key=k&value=x&fresh=", R"("x")", 240, false},
      {"kind=k&key=k&value=x&fresh=0&other=1&other=2", R"("x")", 240, false},
  };
  for (const auto& c : cases) {
    const auto read = read_still_query(c.query);
    ASSERT_TRUE(read) << c.query << ": " << read.error();
    EXPECT_EQ(json::value_to_text(read->value), c.value) << c.query;
    EXPECT_EQ(read->w, c.w) << c.query;
    EXPECT_EQ(read->fresh, c.fresh) << c.query;
  }
  // A `+` in the query stands for a space, so `Cam+1` is `Cam 1`; a literal plus has to come as
  // `%2B`.
  const auto named = read_still_query("kind=dshow_input&key=video_device_id&value=Cam+1");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->kind, "dshow_input");
  EXPECT_EQ(named->key, "video_device_id");
  EXPECT_EQ(named->value, json::Value("Cam 1"));
}

TEST(StillQuery, RefusesWhatDoesntReadInTheReadersWords) {
  struct Case {
    std::optional<std::string_view> query;
    std::string_view why;
  };
  // 4294967296 is 2^32, one more than an unsigned 32-bit width can hold. `%20ON` shows that the
  // reason quotes the value trimmed and in lower case.
  const Case cases[] = {
      {std::nullopt, "missing field `kind`"},
      {"kind=k&value=v", "missing field `key`"},
      {"kind=k&key=k", "missing field `value`"},
      {"kind=k&key=k&value=v&w=-1", "invalid digit found in string"},
      {"kind=k&key=k&value=v&w=4294967296", "number too large to fit in target type"},
      {"kind=k&key=k&value=v&w=1&w=2", "duplicate field `w`"},
      {"kind=k&kind=k&key=k&value=v", "duplicate field `kind`"},
      {"kind=k&key=k&value=v&fresh=on", "invalid boolean query value: on"},
      {"kind=k&key=k&value=v&fresh=%20ON", "invalid boolean query value: on"},
  };
  for (const auto& c : cases) {
    const auto read = read_still_query(c.query);
    ASSERT_FALSE(read) << c.query.value_or("(none)");
    EXPECT_EQ(read.error(), c.why) << c.query.value_or("(none)");
  }
}

TEST(StillQuery, TheScreenQueryTakesWindowOnlyAsTrueOrFalse) {
  const auto none = read_screen_still_query(std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->w, 240U);
  EXPECT_FALSE(none->window);
  EXPECT_FALSE(none->fresh);
  const auto all = read_screen_still_query("w=4000&window=true&fresh=1");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->w, 320U);
  EXPECT_TRUE(all->window);
  EXPECT_TRUE(all->fresh);
  // `1` is refused for `window`, though `fresh` takes it in the query above.
  EXPECT_EQ(read_screen_still_query("window=1").error(), "provided string was not `true` or `false`");
  EXPECT_EQ(read_screen_still_query("fresh=maybe").error(), "invalid boolean query value: maybe");
  // The repeat is what's refused: a width below 64 reads here, as that lower limit belongs to the
  // command's own checks.
  EXPECT_EQ(read_screen_still_query("w=63&w=64").error(), "duplicate field `w`");
}

}  // namespace
}  // namespace corvalith::server
