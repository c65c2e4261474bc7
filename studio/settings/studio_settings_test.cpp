/*
 * Pins down how a settings document is read and written. The tests parse JSON text into
 * StudioSettings and compare with the defaults, look for parts of error texts, and write a changed
 * value out and back. They guard the member order, the treatment of missing, unknown and repeated
 * members, and the display-only folder. Most of them fail if a default or a member's place
 * changes, so such a change must be made here too.
 */
#include "studio/settings/studio_settings.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::studio {
namespace {

// Gives the error's text, or the word "read" when parsing succeeds, so one string comparison
// covers both outcomes.
std::string read_error(std::string_view text) {
  auto r = json::from_text<StudioSettings>(text);
  return r ? "read" : json::to_text(r.error());
}

TEST(StudioSettingsDefault, IsTheSameFreshValueOnEveryCall) {
  StudioSettings a = studio_settings_default();
  const StudioSettings b = studio_settings_default();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.record_tracks, (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(a.record_name, "%CCYY-%MM-%DD %hh-%mm-%ss");
  // Changing one copy must not reach the next call's value: a now has two tracks, and a fresh
  // default still has one.
  a.record_tracks.push_back(2);
  EXPECT_EQ(studio_settings_default().record_tracks.size(), 1u);
}

TEST(StudioSettingsDocument, MissingMembersTakeTheDefaults) {
  // The third text passes because reading knows neither name: "Encoder" differs in case from
  // encoder, and the display folder is not in the reading form. Its wrong type and its repetition
  // therefore do not matter.
  for (const char* text : {"{}", "[]", R"({"record_folder_default":5,"Encoder":"software","record_folder_default":[]})"}) {
    auto s = json::from_text<StudioSettings>(text);
    ASSERT_TRUE(s) << text << ": " << json::to_text(s.error());
    EXPECT_EQ(*s, studio_settings_default()) << text;
  }
  auto kbps = json::from_text<StudioSettings>(R"({"video_kbps":8000})");
  ASSERT_TRUE(kbps);
  StudioSettings want = studio_settings_default();
  want.video_kbps = 8000;
  EXPECT_EQ(*kbps, want);

  // A document may also be an array, matched by position. Two elements fill encoder and
  // video_kbps, and the members after them keep their defaults, such as a width of 1920.
  auto array = json::from_text<StudioSettings>(R"(["software",6000])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->encoder, "software");
  EXPECT_EQ(array->width, 1920u);
}

TEST(StudioSettingsDocument, ValuesMustHaveTheirMembersTypes) {
  struct Case {
    std::string_view text, error;
  };
  // Each text is paired with a part of its error, since the check searches for a substring. The
  // numbers sit just past the type's range: 4294967296 is one above the largest u32, 256 one above
  // the largest u8. A first null still counts as a member seen, so the second scale is a
  // duplicate.
  const Case kCases[] = {
      {R"({"fps":30,"fps":60})", "duplicate field `fps`"},
      {R"({"scale":null,"scale":[1280,720]})", "duplicate field `scale`"},
      {R"({"scale":[1280]})", "invalid length 1, expected an array of length 2"},
      {R"({"scale":[1280,720,1]})", "trailing characters"},
      {R"({"scale":{}})", "expected an array of length 2"},
      {R"({"monitoring":["Speakers"]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"monitoring":[1,2]})", "expected a string"},
      {R"({"video_kbps":6000.0})", "invalid type"},
      {R"({"video_kbps":4294967296})", "expected u32"},
      {R"({"twitch_vod_track":256})", "expected u8"},
      {R"({"record_tracks":[1.0]})", "invalid type"},
      {R"({"vbr":0})", "expected a boolean"},
      {R"({"encoder":null})", "expected a string"},
      {R"({"hotkeys":{"record":5}})", "expected a string"},
      {R"({"audio_track_names":null})", "expected a sequence"},
      {"null", "expected struct StudioSettings"},
      {"{} {}", "trailing characters"},
  };
  for (const auto& c : kCases) EXPECT_NE(read_error(c.text).find(c.error), std::string::npos) << c.text << ": " << read_error(c.text);
  // Seventy elements are one more than the 69 members that can be read; the check asks for a
  // failure, whatever its text.
  std::string long_array = "[";
  for (int i = 0; i < 70; ++i) long_array += i ? ",null" : "null";
  EXPECT_NE(read_error(long_array + "]"), "read");
  // The optional members accept null, and an unknown member may even be repeated, unlike fps
  // above.
  EXPECT_EQ(read_error(R"({"scale":null,"monitoring":null,"record_folder":null,"unknown":1,"unknown":2})"), "read");
}

TEST(StudioSettingsDocument, WrittenInDeclaredOrderAndReadBackTheSame) {
  StudioSettings s = studio_settings_default();
  const std::string plain = json::to_text(s);
  EXPECT_TRUE(plain.starts_with(R"({"encoder":"hardware","video_kbps":6000,"vbr":false,"keyframe_s":2,)"
                                R"("profile":"high","b_frames":false,"scale":null,)"));
  EXPECT_NE(plain.find(R"("record_folder":null,"record_format":"mp4")"), std::string::npos);
  EXPECT_TRUE(plain.ends_with(R"("projector_hide_cursor":false})"));
  EXPECT_EQ(json::to_value(s).size(), 69u);
  // The value form iterates by sorted key, so audio_kbps comes first here although the text starts
  // with encoder.
  EXPECT_EQ(json::to_value(s).begin().key(), "audio_kbps");

  s.scale = std::array<std::uint32_t, 2>{1280, 720};
  s.monitoring = std::pair<std::string, std::string>{"Headphones", "hw:2"};
  s.record_folder_default = "/home/me/Videos/Corvalith";
  // Given out of order on purpose: the map sorts its keys, so go_live is written before undo.
  s.hotkeys = {{"undo", "Ctrl+Z"}, {"go_live", "F9|F10"}};
  s.encoder_settings = {{"preset", "p5"}, {"lookahead", true}, {"bf", 2}};
  // The list must come back with its order and its repeated 1 intact.
  s.record_tracks = {2, 1, 1};
  const std::string text = json::to_text(s);
  EXPECT_NE(text.find(R"("scale":[1280,720],)"), std::string::npos);
  EXPECT_NE(text.find(R"("monitoring":["Headphones","hw:2"],"hotkeys":{"go_live":"F9|F10","undo":"Ctrl+Z"},)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("record_folder":null,"record_folder_default":"/home/me/Videos/Corvalith","record_format")"),
            std::string::npos);
  EXPECT_NE(text.find(R"("encoder_settings":{"bf":2,"lookahead":true,"preset":"p5"})"), std::string::npos);
  EXPECT_EQ(json::to_value(s).size(), 70u);

  auto back = json::from_text<StudioSettings>(json::to_pretty_text(s));
  ASSERT_TRUE(back) << json::to_text(back.error());
  StudioSettings want = s;
  want.record_folder_default.clear();  // display only: never read back
  EXPECT_EQ(*back, want);
  // The value route must give the same result as the text route, the dropped display folder
  // included.
  auto from_value = json::from_value<StudioSettings>(json::to_value(s));
  ASSERT_TRUE(from_value);
  EXPECT_EQ(*from_value, want);

  // Inside a map a repeated key is no error: the later "F10" replaces "F9".
  auto repeated = json::from_text<StudioSettings>(R"({"hotkeys":{"record":"F9","record":"F10"}})");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->hotkeys, (std::map<std::string, std::string>{{"record", "F10"}}));
}

}  // namespace
}  // namespace corvalith::studio
