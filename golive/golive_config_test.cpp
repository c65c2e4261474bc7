/*
 * Pins down the JSON form of the saved configuration: the text written, what may be left out, and
 * the errors for input that does not fit. Values pass through json::from_text and json::to_text,
 * so the forms are tested together with the defaults of the member initialisers. Refused inputs
 * sit in tables whose error column holds a fragment to find in the message, so the rest of the
 * message may change freely.
 */
#include "golive/golive_config.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::golive {
namespace {

// Gives the error text, or "read" when the input was accepted. No expected fragment occurs in
// "read", so input that is wrongly accepted fails the table checks too.
template <class T>
std::string read_error(std::string_view text) {
  auto r = json::from_text<T>(text);
  return r ? "read" : json::to_text(r.error());
}

TEST(GoLiveConfigDefault, FourSwitchedOffDestinationsAndTheStartingSettings) {
  const GoLiveConfig config = go_live_config_default();
  // The whole text is compared, so order and omissions count: canvas appears for the vertical
  // destination alone, since main is the default, while first_to_pause and bind are written as
  // null because their fields carry no skip flag.
  EXPECT_EQ(json::to_text(config),
            R"({"destinations":[{"id":"twitch","kind":"twitch","enabled":false},)"
            R"({"id":"youtube","kind":"youtube","enabled":false},{"id":"kick","kind":"kick","enabled":false},)"
            R"({"id":"youtube_vertical","kind":"youtube","enabled":false,"canvas":"vertical"}],)"
            R"("protect":true,"aitum_ok":false,"vertical_source":"canvas",)"
            R"("cut":{"layout":"camera_top","camera":{"x":0.74,"y":0.04,"w":0.24,"h":0.31},)"
            R"("game":{"x":0.22,"y":0.0,"w":0.56,"h":1.0},"camera_share":38,"width":1080,"height":1920,)"
            R"("fps":30,"kbps":4500,"encoder":"auto"},)"
            R"("advanced":{"rules":{"slow_pct":70,"trouble_s":4,"calm_s":10,"first_pause_s":60,)"
            R"("max_pause_s":600,"first_to_pause":null},"keep_free_pct":20,"port":1935,"per":{},)"
            R"("ignore_service_limits":false,"ip_family":"auto","bind":null},"auto_quality":true})");
  // Members dropped on writing must come back from their defaults for the two values to be equal.
  auto back = json::from_text<GoLiveConfig>(json::to_text(config));
  ASSERT_TRUE(back) << json::to_text(back.error());
  EXPECT_EQ(*back, config);
  EXPECT_EQ(go_live_config_default(), config);
  EXPECT_EQ(config.advanced, advanced_default());

  auto empty = json::from_text<GoLiveConfig>(R"({"destinations":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->destinations.empty());
  EXPECT_EQ(empty->cut, config.cut);
  EXPECT_EQ(empty->advanced, config.advanced);
  EXPECT_TRUE(empty->protect && empty->auto_quality);
  EXPECT_EQ(read_error<GoLiveConfig>("{}"), "missing field `destinations` at line 1 column 2");
}

TEST(GoLiveConfigForms, DestinationsReadByTheirRequiredMembers) {
  // Members may come in any order, an unknown one ("y") is passed over, and null for an optional
  // text equals leaving it out. Values at their defaults are then dropped on writing, which leaves
  // the three required members.
  auto minimal = json::from_text<DestinationConfig>(R"({"kind":"custom","enabled":true,"id":"x","canvas":"main",)"
                                                    R"("light":false,"name":null,"quality":{"mode":"same_as_main"},"y":1})");
  ASSERT_TRUE(minimal) << json::to_text(minimal.error());
  EXPECT_EQ(json::to_text(*minimal), R"({"id":"x","kind":"custom","enabled":true})");

  // By position: id, kind, name, url, enabled; the five members after that take their defaults.
  auto array = json::from_text<DestinationConfig>(R"(["c","custom",null,"rtmp://host/app",true])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->url, "rtmp://host/app");
  EXPECT_EQ(array->canvas, DestinationCanvas::Main);

  struct Case {
    std::string_view text, error;
  };
  // An array error gives the index of the first required element that is absent: after
  // ["c","custom"], name and url at 2 and 3 have defaults, then enabled at 4 has none, hence
  // length 4. null for light is refused because a plain bool, unlike an optional, has no null.
  const Case kCases[] = {
      {R"({"id":"x","kind":"twitch"})", "missing field `enabled`"},
      {R"({"enabled":true})", "missing field `id`"},
      {R"(["c","custom"])", "invalid length 4, expected struct DestinationConfig with 10 elements"},
      {"[]", "invalid length 0, expected struct DestinationConfig with 10 elements"},
      {R"({"id":"x","kind":"Twitch","enabled":true})", "unknown variant `Twitch`"},
      {R"({"id":"x","kind":"facebook","enabled":true})", "unknown variant `facebook`"},
      {R"({"id":"x","kind":"kick","enabled":true,"light":null})", "invalid type: null, expected a boolean"},
      {R"({"id":"x","kind":"kick","enabled":true,"id":"y"})", "duplicate field `id`"},
      {R"({"id":"x","kind":"kick","enabled":true,"quality":{"type":"custom","width":1}})", "missing field `mode`"},
      {R"({"id":"x","kind":"kick","enabled":true,"quality":{"mode":"Custom"}})", "unknown variant `Custom`"},
      {R"({"id":"x","kind":"kick","enabled":true,"quality":{"mode":"custom","width":1280,"height":720,"fps":30}})",
       "missing field `kbps`"},
  };
  for (const auto& c : kCases) EXPECT_NE(read_error<DestinationConfig>(c.text).find(c.error), std::string::npos) << c.text;
}

TEST(GoLiveConfigForms, CustomQualityIsWrittenWithItsModeFirstAndCodecOnlyWhenSet) {
  // The tag is found although it is not the first member, and a null codec reads as none.
  auto q = json::from_text<DestinationConfig>(
      R"({"id":"v","kind":"youtube","enabled":true,"quality":{"width":1280,"mode":"custom","height":720,"fps":30,"kbps":3000,"codec":null}})");
  ASSERT_TRUE(q) << json::to_text(q.error());
  EXPECT_EQ(json::to_text(*q), R"({"id":"v","kind":"youtube","enabled":true,)"
                               R"("quality":{"mode":"custom","width":1280,"height":720,"fps":30,"kbps":3000}})");
  std::get<CustomQuality>(q->quality).codec = VideoCodec::Vp9;
  auto again = json::from_text<DestinationConfig>(json::to_text(*q));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *q);
  auto array = json::from_text<DestinationQuality>(R"(["custom",1920,1080,60,6000,"hevc"])");
  ASSERT_TRUE(array);
  EXPECT_EQ(std::get<CustomQuality>(*array), (CustomQuality{1920, 1080, 60, 6000, VideoCodec::Hevc}));
  // The tag is not counted: after width, the next required member is height, index 1 of the five.
  auto short_array = json::from_text<DestinationQuality>(R"(["custom",1920])");
  ASSERT_FALSE(short_array);
  EXPECT_EQ(short_array.error().message, "invalid length 1, expected struct CustomQuality with 5 elements");
}

TEST(GoLiveConfigForms, AdvancedSettingsTakeTheirDefaultsMemberByMember) {
  for (const char* text : {"{}", "[]"}) {
    auto a = json::from_text<Advanced>(text);
    ASSERT_TRUE(a) << text;
    EXPECT_EQ(*a, advanced_default()) << text;
  }
  // Arrays and objects may be mixed: the first element is rules, the second keep_free_pct.
  auto two = json::from_text<Advanced>(R"([{"slow_pct":90,"first_to_pause":"abc"},5])");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->rules.slow_pct, 90);
  EXPECT_EQ(two->rules.first_to_pause, "abc");
  EXPECT_EQ(two->rules.calm_s, 10u);
  EXPECT_EQ(two->keep_free_pct, 5);
  EXPECT_EQ(two->port, 1935);

  // A repeated key in the map replaces the earlier entry, unlike a repeated record member, which
  // is an error (see the two ports below).
  auto per = json::from_text<Advanced>(
      R"({"per":{"a":{},"b":["rtmp://s",2],"a":{"backup":"b","simulcast":true,"note":1}},"port":80,"keep_free_pct":90})");
  ASSERT_TRUE(per) << json::to_text(per.error());
  ASSERT_EQ(per->per.size(), 2u);
  EXPECT_EQ(per->per.at("a").backup, "b");  // the later entry wins
  EXPECT_EQ(per->per.at("b").server, "rtmp://s");
  EXPECT_EQ(per->per.at("b").first_retry_s, 2u);
  EXPECT_EQ(per->per.at("b").max_retry_s, 30u);
  // server has no skip flag and would be written even as null; backup and simulcast are dropped at
  // none and false.
  EXPECT_EQ(json::to_text(per->per.at("b")), R"({"server":"rtmp://s","first_retry_s":2,"max_retry_s":30})");
  EXPECT_EQ(json::to_text(per->per.at("a")),
            R"({"server":null,"first_retry_s":1,"max_retry_s":30,"backup":"b","simulcast":true})");

  struct Case {
    std::string_view text, error;
  };
  // Numbers that do not fit the member's type are refused, not cut down: 70000 exceeds 65,535 and
  // 256 exceeds 255. 1935.0 fails although it is whole, and a sixth element for a five-member
  // record counts as trailing characters.
  const Case kCases[] = {
      {R"({"port":70000})", "invalid value: integer `70000`, expected u16"},
      {R"({"port":-1})", "expected u16"},
      {R"({"port":1935.0})", "invalid type: floating point `1935`, expected u16"},
      {R"({"keep_free_pct":300})", "expected u8"},
      {R"({"ip_family":"V4"})", "unknown variant `V4`"},
      {R"({"ignore_service_limits":null})", "expected a boolean"},
      {R"({"port":1,"port":2})", "duplicate field `port`"},
      {R"({"per":{"a":null}})", "expected struct DestAdvanced"},
      {R"({"per":{"a":["s",1,2,null,false,6]}})", "trailing characters"},
      {R"({"per":{"a":{"first_retry_s":-1}}})", "expected u32"},
      {R"({"rules":{"slow_pct":256}})", "expected u8"},
  };
  for (const auto& c : kCases) EXPECT_NE(read_error<Advanced>(c.text).find(c.error), std::string::npos) << c.text;
}

TEST(GoLiveConfigForms, TheCutNeedsItsLayoutAndBothBoxes) {
  // Whole numbers are accepted for the fractions.
  auto cut = json::from_text<CutConfig>(
      R"({"layout":"game_only","camera":{"x":0,"y":0,"w":1,"h":1},"game":[0.1,0.2,0.3,0.4],"camera_share":70})");
  ASSERT_TRUE(cut) << json::to_text(cut.error());
  EXPECT_EQ(cut->camera, (CutBox{0, 0, 1, 1}));
  EXPECT_EQ(cut->camera_share, 70);
  EXPECT_EQ(cut->width, 1080u);
  EXPECT_EQ(cut->encoder, CutEncoder::Auto);
  struct Case {
    std::string_view text, error;
  };
  // A bad value is reported when it is read, before absent members are looked for: layout "main"
  // and camera_share 300 give their own errors though both boxes are absent.
  const Case kCases[] = {
      {R"({"layout":"game_only","game":{"x":0,"y":0,"w":1,"h":1}})", "missing field `camera`"},
      {R"({"layout":"main"})", "unknown variant `main`"},
      {R"({"layout":"half_half","camera":{"x":0,"y":0,"w":1},"game":{"x":0,"y":0,"w":1,"h":1}})",
       "missing field `h`"},
      {R"(["camera_top",{"x":0,"y":0,"w":1,"h":1}])", "expected struct CutConfig with 9 elements"},
      {R"({"layout":"half_half","camera_share":300})", "expected u8"},
  };
  for (const auto& c : kCases) EXPECT_NE(read_error<CutConfig>(c.text).find(c.error), std::string::npos) << c.text;
}

}  // namespace
}  // namespace corvalith::golive
