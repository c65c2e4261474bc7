/*
 * Feeds small JSON texts to the two readers and a hand-made config to the join, then compares
 * whole results, so order and missing values count too.
 */
#include "golive/aitum_multistream_outputs.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

// Takes the parsed value without a check, so the text must be valid JSON.
json::Value parse(std::string_view text) { return *json::parse_value(text); }

TEST(AitumMultistreamOutputs, TheVendorAnswersNamesInItsOrder) {
  // B before A shows that the answer's order is kept and not sorted; the empty name and the entry
  // without one both drop out.
  EXPECT_EQ(aitum_vendor_output_names(parse(R"({"outputs":[{"name":"B"},{"name":""},{},{"name":"A"}]})")),
            (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(aitum_vendor_output_names(parse(R"({})")), std::vector<std::string>{}) << "no list is an empty one";
  EXPECT_EQ(aitum_vendor_output_names(parse(R"({"outputs":{}})")), std::nullopt);
  EXPECT_EQ(aitum_vendor_output_names(parse(R"({"outputs":[{"name":3}]})")), std::nullopt);
  EXPECT_EQ(aitum_vendor_output_names(parse(R"([])")), std::nullopt);
}

TEST(AitumMultistreamOutputs, OnlyThePluginsActiveOutputsAreLive) {
  // The bare prefix leaves an empty name, which this reader keeps, unlike the reader of names.
  const auto live = aitum_live_outputs(parse(R"({"outputs":[
      {"outputName":"aitum_multi_output_Twitch","outputActive":true},
      {"outputName":"aitum_multi_output_Off","outputActive":false},
      {"outputName":"aitum_multi_output_","outputActive":true},
      {"outputName":"simple_stream","outputActive":true}]})"));
  ASSERT_TRUE(live);
  EXPECT_EQ(*live, (std::set<std::string>{"Twitch", ""}));
  // A single entry without "outputActive" makes the whole answer unreadable.
  EXPECT_EQ(aitum_live_outputs(parse(R"({"outputs":[{"outputName":"x"}]})")), std::nullopt);
  EXPECT_EQ(aitum_live_outputs(parse(R"({})")), std::nullopt);
}

TEST(AitumMultistreamOutputs, EachNameTakesTheFirstConfigEntrysHost) {
  // "Main" stands twice, so a Youtube row proves that the first entry wins, whatever the case of
  // its host. "Twitch here" has no entry and gets its platform from the name alone.
  const std::vector<MultistreamOutput> config = {
      {"Main", "A.RTMP.YOUTUBE.COM"}, {"Main", "live.twitch.tv"}, {"Other", ""}};
  const auto rows = aitum_outputs({"Main", "Other", "main", "Twitch here"}, config, {"Main", "Twitch here"});
  const std::vector<AitumOutput> want = {{"Main", core::Platform::Youtube, true},
                                         {"Other", std::nullopt, false},
                                         {"main", std::nullopt, false},  // names are matched case by case
                                         {"Twitch here", core::Platform::Twitch, true}};
  EXPECT_EQ(rows, want);
}

}  // namespace
}  // namespace corvalith::golive
