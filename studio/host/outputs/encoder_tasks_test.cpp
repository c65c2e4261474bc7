/*
 * Checks the refusal without a stage, then compares option keys and echoed values for several
 * encoder ids.
 */
#include "studio/host/outputs/encoder_tasks.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// Only the keys are compared, so other descriptor fields can change without breaking the test.
json::Value keys_of(const json::Value& options) {
  json::Value keys = json::Value::array();
  for (const auto& o : options) keys.push_back(o["key"]);
  return keys;
}

TEST(EncoderTasks, TheOptionsOfAnEncoderWithTheValuesGiven) {
  StudioState state;
  const auto closed = encoder_options(state, "obs_x264", {});
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error(), "Start the Studio first.");
  state.stage = testing::stage_of(R"({"sources":[]})");
  struct Case {
    std::string encoder;
    std::map<std::string, std::string> values;
    std::string keys;
    std::string values_text;
  };
  // An id in capitals must find the same options. An encoder without listed options gives an empty
  // list, yet its values still come back unfiltered.
  const std::vector<Case> cases{
      {"obs_x264", {{"preset", "slow"}}, R"(["preset","tune"])", R"({"preset":"slow"})"},
      {"OBS_X264", {}, R"(["preset","tune"])", "{}"},
      {"ffmpeg_hardware", {{"whatever", "1"}}, "[]", R"({"whatever":"1"})"},
  };
  for (const auto& c : cases) {
    auto answer = encoder_options(state, c.encoder, c.values);
    ASSERT_TRUE(answer) << c.encoder;
    EXPECT_EQ(testing::text_of(keys_of((*answer)["options"])), c.keys) << c.encoder;
    EXPECT_EQ(testing::text_of((*answer)["values"]), c.values_text) << c.encoder;
  }
}

}  // namespace
}  // namespace corvalith::studio
