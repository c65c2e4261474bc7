#include "core/look/alert_look.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

template <class T>
std::string outcome(std::string_view text) {
  auto r = json::from_text<T>(text);
  if (r) return json::to_text(*r);
  const std::string e = json::to_text(r.error());
  return "error: " + e.substr(0, e.find(" at line "));
}

constexpr std::string_view kMotionDefault =
    R"({"idle":"none","particles":"auto","colors":"brand","custom_color":"#ff5aa5","bounce":45,"speed":100,"stagger":34,"shake":true,"flash":true,"vignette":true,"zoom_punch":true,"by_amount":true,"position":"mc","direction":"auto","impact_sounds":false,"beat":false,"bpm":120,"recipe":null})";

TEST(AlertLook, RequiredMembersAndDefaults) {
  const std::string required =
      R"({"frame":"neon","layout":{"over":null},"media":{"kind":"image","ref":"a.png"},"media_size":120,"title":"T",)"
      R"("font":["Inter","bundled",64,800],"colors":{"text":"#fff","highlight":"#f00","plate":"#000","accent":"","outline":"#111"},)"
      R"("plate":false,"shadow":"soft","anim":{"in":"fade","out":"fade","text":"none","in_ms":1,"out_ms":1},)"
      R"("sound":{"builtin":"glint","volume":150},"duration_ms":5000,"theme":"x"})";
  EXPECT_EQ(outcome<AlertLook>(required),
            R"({"frame":"neon","layout":"over","media":{"kind":"image","ref":"a.png"},"media_size":120,"offsets":{"text_x":0,"text_y":0,"media_x":0,"media_y":0},"title":"T","body":"",)"
            R"("font":{"family":"Inter","source":"bundled","size":64,"weight":800,"uppercase":false,"italic":false,"letter_spacing":0.0},)"
            R"("colors":{"text":"#fff","highlight":"#f00","plate":"#000","accent":"","outline":"#111"},"plate":false,"shadow":"soft","outline":0.0,)"
            R"("anim":{"in":"fade","out":"fade","text":"none","in_ms":1,"out_ms":1,"text_delay_ms":0},"motion":)" +
                std::string(kMotionDefault) +
                R"(,"sound":{"ref":null,"builtin":"glint","volume":150},"duration_ms":5000,"tts":{"enabled":false,"min_amount":0.0},"brand":"corner","css":""})");
  EXPECT_EQ(outcome<AlertLook>(R"({"layout":"left"})"), "error: missing field `frame`");
  EXPECT_EQ(outcome<AlertLook>(R"(["plate","left",{"kind":"none"},1])"),
            "error: invalid length 5, expected struct AlertLook with 19 elements");
}

TEST(AlertLook, Parts) {
  struct Case {
    std::string (*read)(std::string_view);
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      {outcome<MediaSlot>, R"({"kind":"none"})", R"({"kind":"none","ref":null})"},
      {outcome<MediaSlot>, R"({"kind":"video","alt_ref":"b"})", R"({"kind":"video","ref":null,"alt_ref":"b"})"},
      {outcome<MediaSlot>, R"({"ref":"a"})", "error: missing field `kind`"},
      {outcome<MediaSlot>, R"([])", "error: invalid length 0, expected struct MediaSlot with 3 elements"},
      {outcome<MediaSlot>, R"({"kind":"audio"})",
       "error: unknown variant `audio`, expected one of `none`, `emblem`, `image`, `video`"},
      {outcome<Motion>, "{}", kMotionDefault},
      {outcome<Motion>, "[]", kMotionDefault},
      {outcome<Motion>, R"({"recipe":"storm","bounce":255})", "ok"},
      {outcome<Motion>, R"({"position":"MC"})", "error: unknown variant `MC`, expected one of `tl`, `tc`, `tr`, `ml`, `mc`, `mr`, `bl`, `bc`, `br`"},
      {outcome<Motion>, R"({"bounce":256})", "error: invalid value: integer `256`, expected u8"},
      {outcome<Motion>, R"({"stagger":34.0})", "error: invalid type: floating point `34`, expected u16"},
      {outcome<Motion>, R"({"shake":1})", "error: invalid type: integer `1`, expected a boolean"},
      {outcome<Sound>, R"([null,"halo",70])", R"({"ref":null,"builtin":"halo","volume":70})"},
      {outcome<Sound>, R"(["halo",70])", "error: "},
      {outcome<Sound>, R"({"builtin":"Glint","volume":1})", "error: unknown variant `Glint`"},
      {outcome<Sound>, R"({"builtin":"glint","volume":256})", "error: invalid value: integer `256`, expected u8"},
      {outcome<Tts>, R"({"enabled":true})", "error: missing field `min_amount`"},
      {outcome<Tts>, R"({"enabled":true,"min_amount":-1})", R"({"enabled":true,"min_amount":-1.0})"},
      {outcome<Font>, R"({"family":"A","source":"Google","size":1,"weight":1})", "error: unknown variant `Google`"},
      {outcome<Font>, R"({"family":"A","source":{"system":null},"size":48.0,"weight":1})",
       "error: invalid type: floating point `48`, expected u32"},
      {outcome<Font>, R"(["A","google",1])", "error: invalid length 3, expected struct Font with 7 elements"},
      {outcome<Colors>, R"({"text":"","highlight":"","plate":"","accent":""})", "error: missing field `outline`"},
      {outcome<Offsets>, R"({"text_x":-40,"text_y":0,"media_x":0,"media_y":3000000000})",
       "error: invalid value: integer `3000000000`, expected i32"},
  };
  for (const auto& c : cases) {
    const std::string got = c.read(c.text);
    if (c.want == "ok") {
      EXPECT_FALSE(got.starts_with("error: ")) << c.text << " -> " << got;
    } else if (c.want.starts_with("error: ")) {
      EXPECT_TRUE(got.starts_with(c.want)) << c.text << " -> " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.text;
    }
  }
}

}  // namespace
}  // namespace corvalith::core
