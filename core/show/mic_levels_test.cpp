/*
 * Exercises the microphone level helpers with small JSON documents. The cases follow the path of a
 * reading: inputs are sorted into live mics and others, several level samples are merged into one,
 * and the merged levels become rows or a yes or no on talking. Each step is tested on its own, so
 * the expected values here also state what one step may hand to the next.
 */
#include "core/show/mic_levels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

json::Value j(std::string_view text) { return json::parse_value(text).value(); }

TEST(MicLevels, WhichInputsAreLiveMics) {
  // Only "Named" is listed; the other rows have to qualify by their flag, kind, channel or tracks.
  const std::vector<std::string> names = {"Named"};
  struct Case {
    const char* input;
    bool mic;
  };
  // A listed name wins over "mic":false, yet "shown":false, "only_me" monitoring or tracks without
  // 1 still rule the input out. A tracks value that is not an array is ignored, so "1" passes
  // while [] fails.
  const Case cases[] = {
      {R"({"name":"Named","kind":"ffmpeg_source","mic":false})", true},
      {R"({"name":"Named","shown":false})", false},
      {R"({"name":"Named","monitor":"only_me"})", false},
      {R"({"name":"Named","tracks":[2,3]})", false},
      {R"({"name":"Other","kind":"pulse_input_capture","mic":false})", false},
      {R"({"name":"Other","mic":true})", true},
      {R"({"name":"Desk","kind":"pulse_output_capture","channel":1})", false},
      {R"({"name":"Desk","kind":"pulse_output_capture","channel":4})", true},
      {R"({"name":"Mic","kind":"alsa_input_capture","tracks":[]})", false},
      {R"({"name":"Mic","kind":"alsa_input_capture"})", true},
      {R"({"name":"Mic","kind":"alsa_input_capture","tracks":"1"})", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_live_mic(j(c.input), names), c.mic) << c.input;
  // The first input has no name and B has nothing that marks it as a mic, which leaves A.
  EXPECT_EQ(live_mic_names(j(R"([{"kind":"alsa_input_capture"},{"name":"A","mic":true},{"name":"B"}])"), names),
            std::vector<std::string>{"A"});
  // One input object instead of an array of inputs gives no names.
  EXPECT_TRUE(live_mic_names(j(R"({"name":"A","mic":true})"), names).empty());
}

TEST(MicLevels, MergeKeepsEachPositionsHighestAndNeedsTwoSpeechReadings) {
  // Position 0 takes -45 over -50, and position 1 keeps -40 because the other sample has null
  // there. The first sample has two positions, so -60 and -10 from the longer one do not appear.
  const auto merged = merge_level_samples({
      j(R"({"M":{"peak":[-50,-40],"speech":true,"input_peak":[-70]}})"),
      j(R"({"M":{"peak":[-45,null,-60,-10],"gated":true}})"),
      j(R"({"M":{"peak":[],"extra":1}})"),
  });
  EXPECT_EQ(json::value_to_text(merged),
            R"({"M":{"extra":1,"gated":true,"input_peak":[-70.0],"peak":[-45.0,-40.0],"speech":false}})");
  // Speech is true in two samples here, while the single reading above came out false.
  const auto two = merge_level_samples({j(R"({"M":{"speech":true}})"), j(R"({"M":{"speech":true}})")});
  EXPECT_EQ(json::value_to_text(two), R"({"M":{"gated":false,"speech":true}})");
  EXPECT_TRUE(merge_level_samples({}).is_null());
  EXPECT_EQ(json::value_to_text(merge_level_samples({j(R"({"M":{"peak":[null,-3]}})")})),
            R"({"M":{"gated":false,"peak":[-3.0],"speech":false}})");
  // A sample that is not an object is not merged by name; the array comes out as it stands.
  EXPECT_EQ(json::value_to_text(merge_level_samples({j(R"({"M":7})"), j("[1]")})), "[1]");
}

TEST(MicLevels, RowsNeedALevelReading) {
  const auto inputs = j(R"([{"name":"A","mic":true,"muted":true,"volume_db":-3.5},
                             {"name":"B","mic":true,"muted":true},
                             {"name":"C","mic":true}])");
  const auto sample =
      j(R"({"A":{"peak":[-20,-10],"gated":true},"B":{"peak":[]},"C":{"peak":[-30],"input_peak":[-95]}})");
  const auto rows = mic_level_rows(inputs, sample, {"C"});
  // B is a mic, but its empty peak list is no reading, so two rows remain out of three inputs.
  ASSERT_EQ(rows.size(), 2U);
  // A has no input_peak, so its highest peak, -10, fills that place too; C shows its own -95.
  EXPECT_EQ(rows[0], (MicLevel{"A", -10, -10, -10, -3.5F, true, true, false, false}));
  EXPECT_EQ(rows[1], (MicLevel{"C", -30, -30, -95, 0, false, false, false, true}));
  EXPECT_TRUE(mic_level_rows(inputs, json::Value(), {}).empty());
}

TEST(MicLevels, TalkingNeedsAListedPeakAboveMinusForty) {
  struct Case {
    std::string_view levels;
    std::vector<std::string> names;
    bool talking;
  };
  // One channel above the limit is enough: -39.5 counts, exactly -40 does not. Peaks written as
  // strings never count.
  const Case cases[] = {
      {R"({"Mic":{"peak":[-60,-39.5]}})", {"Mic"}, true},   {R"({"Mic":{"peak":[-10]}})", {"Other", "Mic"}, true},
      {R"({"Mic":{"peak":[-40,-40.0]}})", {"Mic"}, false},  {R"({"Mic":{"peak":[-10]}})", {}, false},
      {R"({"Desk":{"peak":[-10]}})", {"Mic"}, false},       {R"({"Mic":{"peak":"-10"}})", {"Mic"}, false},
      {R"({"Mic":{"peak":["-10",null]}})", {"Mic"}, false}, {R"([{"Mic":{"peak":[-10]}}])", {"Mic"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mic_is_talking(j(c.levels), c.names), c.talking) << c.levels;
}

}  // namespace
}  // namespace corvalith::core
