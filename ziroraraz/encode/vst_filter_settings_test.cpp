/*
 * Checks how saved VST filter settings become slots and how profile names are read. Each VST case
 * goes through read_vst_filter_settings, and the slot is then looked up by the returned id, so the
 * test sees what was really registered.
 */
#include "ziroraraz/encode/vst_filter_settings.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "vsthost/vst_slots.hpp"

namespace corvalith::ziroraraz {
namespace {

// Only for valid JSON: the parse result is dereferenced without a check.
json::Value doc(std::string_view text) { return *json::parse_value(text); }

TEST(VstFilterSettings, NeedsAFileAndAClassAndKeepsAStateThatDecodes) {
  struct Case {
    std::string_view settings;
    bool made;
    std::vector<std::uint8_t> state;
  };
  // In "AR==" the R is 17, binary 010001: its top two bits finish the byte 1 and the last four,
  // 0001, are left over. Such a state comes out empty, but the effect is still made.
  const Case cases[] = {
      {R"({"path":" /p/verb.vst3 ","cid":" ABCD ","state":"AQID"})", true, {1, 2, 3}},
      {R"({"path":"/p/verb.vst3","cid":"ABCD","state":"AQI="})", true, {1, 2}},
      {R"({"path":"/p/verb.vst3","cid":"ABCD","state":"AQ=="})", true, {1}},
      {R"({"path":"/p/verb.vst3","cid":"ABCD","state":"AQ="})", true, {}},    // wrong padding
      {R"({"path":"/p/verb.vst3","cid":"ABCD","state":"AR=="})", true, {}},   // bits left over
      {R"({"path":"/p/verb.vst3","cid":"ABCD","state":"A-ID"})", true, {}},   // not the standard alphabet
      {R"({"path":"/p/verb.vst3","cid":"ABCD","state":5})", true, {}},
      {R"({"path":"/p/verb.vst3","cid":"  "})", false, {}},
      {R"({"path":"","cid":"ABCD"})", false, {}},
      {R"({"cid":"ABCD"})", false, {}},
      {R"([1,2])", false, {}},
  };
  for (const auto& c : cases) {
    const auto vst = read_vst_filter_settings("Mic", "Reverb", doc(c.settings));
    ASSERT_EQ(vst.has_value(), c.made) << c.settings;
    if (!vst) continue;
    const auto slot = vsthost::vst_slot_info(vst->slot);
    ASSERT_TRUE(slot) << c.settings;
    EXPECT_EQ(slot->source_name, "Mic");
    EXPECT_EQ(slot->filter_name, "Reverb");
    EXPECT_EQ(slot->path, "/p/verb.vst3");
    EXPECT_EQ(slot->cid, "ABCD");
    EXPECT_EQ(slot->state, c.state) << c.settings;
  }
}

TEST(VideoProfile, NamesInAnyCase) {
  EXPECT_EQ(parse_video_profile("Main"), VideoProfile::Main);
  EXPECT_EQ(parse_video_profile("MAIN"), VideoProfile::Main);
  EXPECT_EQ(parse_video_profile("baseLine"), VideoProfile::Baseline);
  EXPECT_EQ(parse_video_profile("High"), VideoProfile::High);
  EXPECT_EQ(parse_video_profile(""), VideoProfile::High);
  // The profile name isn't trimmed, so a trailing space makes it High, unlike the path and cid
  // above.
  EXPECT_EQ(parse_video_profile("main "), VideoProfile::High);
}

}  // namespace
}  // namespace corvalith::ziroraraz
