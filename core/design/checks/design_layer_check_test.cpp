/*
 * Pins down the results of the layer and style validators, including the exact wording of their
 * problems. Each test parses a small JSON text, runs the validator and compares the outcome as one
 * string, with "ok" standing for no problem. Because whole messages are compared, changing a
 * limit, a choice list or its order means changing the expected text here too.
 */
#include "core/design/checks/design_layer_check.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

namespace json = ::corvalith::json;

// Folds both outcomes into one string, so a table row can expect either a message or "ok". The
// JSON text is printed if it fails to parse.
std::string layer(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return problem_text(validate_layer_config(*v)).value_or("ok");
}

std::string style(std::string_view text) { return problem_text(validate_design_style(*json::parse_value(text))).value_or("ok"); }

TEST(DesignLayerCheck, Layers) {
  struct Case {
    std::string_view config;
    std::string_view want;
  };
  // Many rows sit at or just past an edge: size 400 passes and 400.5 fails, and a countdown of
  // 86401 is one over. Two rows pin the different handling of null, which is accepted for "size"
  // but refused for "anim".
  const Case cases[] = {
      {"[]", "config: must be an object."},
      {R"("x")", "config: must be an object."},
      {"{}", "config.type: say which kind of layer this is."},
      {R"({"type":null})", "config.type: say which kind of layer this is."},
      {R"({"type":5})", "config.type: must be text."},
      {R"({"type":"Image"})",
       "config.type: \"Image\" isn't one of image, video, text, shape, frame, webcam, brand, fx, music, sound."},
      {R"({"type":"image"})", "config.media: pick a picture for this layer."},
      {R"({"type":"image","media":"asset:logos/a.png"})", "ok"},
      {R"({"type":"image","media":"asset:/a.png"})", "config.media: \"asset:/a.png\" isn't a file from your media library."},
      {R"({"type":"image","media":"asset:a//b.png"})", "config.media: \"asset:a//b.png\" isn't a file from your media library."},
      {R"({"type":"image","media":"asset:../a.png"})", "config.media: \"asset:../a.png\" isn't a file from your media library."},
      {R"({"type":"image","media":"asset:A.png"})", "config.media: \"asset:A.png\" isn't a file from your media library."},
      {R"({"type":"video"})", "config.media: pick a video for this layer."},
      {R"({"type":"video","media":"abc","playback_rate":0.2})", "config.playback_rate: must be a number from 0.25 to 4."},
      {R"({"type":"text","size":400})", "ok"},
      {R"({"type":"text","size":400.5})", "config.size: must be a number from 6 to 400."},
      {R"({"type":"text","size":null})", "ok"},
      {R"({"type":"text","letter_spacing":-0.25})", "config.letter_spacing: must be a number from -0.2 to 1."},
      {R"({"type":"text","font":"Open Sans","color":"#ffffff80"})", "ok"},
      {R"({"type":"text","font":"Open  Sans"})", "config.font: \"Open  Sans\" isn't a font name (letters, digits, spaces and hyphens)."},
      {R"({"type":"text","font":" Open"})", "config.font: \" Open\" isn't a font name (letters, digits, spaces and hyphens)."},
      {R"({"type":"text","font":"Open_Sans"})", "config.font: \"Open_Sans\" isn't a font name (letters, digits, spaces and hyphens)."},
      {R"({"type":"text","color":"red"})", "config.color: \"red\" isn't a colour; use #rrggbb."},
      {R"({"type":"text","color":"Transparent"})", "config.color: \"Transparent\" isn't a colour; use #rrggbb."},
      {R"({"type":"text","text_loop":"spin"})",
       "config.text_loop: \"spin\" isn't one of none, wave, wiggle, bounce, jello, rubberband, swing, tada, heartbeat, pulse, wobble, shake, float, halo."},
      {R"({"type":"text","countdown":86401})", "config.countdown: must be a number from 1 to 86400."},
      {R"({"type":"fx","preset":"snow"})", "ok"},
      {R"({"type":"fx","preset":"Snow"})",
       "config.preset: \"Snow\" isn't one of hex, nightdrive, wasteland, circuit, tunnel, dunes, forge, arena, coderain, orbit, sonar, confetti, embers, snow, sparkles."},
      {R"({"type":"fx"})", "config.preset: pick a motion background."},
      {R"({"type":"sound","on_show":"tick"})", "ok"},
      {R"({"type":"sound","on_show":"ticks"})", "config.on_show: \"ticks\" isn't one of whoosh, riser, impact, tick, chime, glitch."},
      {R"({"type":"frame","label":"this label is certainly longer than forty chars"})", "config.label: can be up to 40 characters."},
      {R"({"type":"brand","anim":null})", "config.anim: must be an object."},
      {R"({"type":"brand","anim":{"in":"rise","delay_ms":10001}})", "config.anim.delay_ms: must be a number from 0 to 10000."},
      {R"({"type":"brand","css":"a{background:url(https://x/y.png)}"})", ""},
  };
  for (const auto& c : cases) {
    const std::string got = layer(c.config);
    // An empty want asks only that the problem be about config.css. The wording comes from
    // check_custom_css, so this test does not depend on it.
    if (c.want.empty()) {
      EXPECT_TRUE(got.starts_with("config.css")) << got;
    } else {
      // Streams the config so that a failure shows which row it came from.
      EXPECT_EQ(got, c.want) << c.config;
    }
  }
  // Shows that 64 is the longest id allowed, since one more letter makes it fail.
  std::string id64(64, 'a');
  EXPECT_TRUE(is_media_ref(id64));
  EXPECT_FALSE(is_media_ref(id64 + "b"));
  // One character over the limit of 60, with each character valid, so only the length can be the
  // reason.
  EXPECT_FALSE(is_font_name(std::string(61, 'a')));
  // Letters outside ASCII are allowed in font names. This one is 12 characters long but 16 bytes
  // in UTF-8.
  EXPECT_TRUE(is_font_name("Noto Sans 日本"));
}

TEST(DesignLayerCheck, Style) {
  // Covers several members at once, with the radius exactly at its upper limit of 64.
  EXPECT_EQ(style(R"({"variant":"neon_dark","font":"Inter","radius":64,"brand":"edge"})"), "ok");
  EXPECT_EQ(style(R"({"variant":"Neon"})"), "config.style.variant: use a short name in lowercase letters.");
  // Uses 25 valid letters, one over the limit, so the length alone makes it fail. The message is
  // the same as for the capital letter above.
  EXPECT_EQ(style(R"({"variant":")" + std::string(25, 'a') + R"("})"), "config.style.variant: use a short name in lowercase letters.");
  // "muted" is the last of the colour members, so this also shows that the loop reaches its end.
  EXPECT_EQ(style(R"({"muted":"#12"})"), "config.style.muted: \"#12\" isn't a colour; use #rrggbb.");
  // One below the lowest allowed size of 8.
  EXPECT_EQ(style(R"({"font_size":7})"), "config.style.font_size: must be a number from 8 to 120.");
  EXPECT_EQ(style("[]"), "config.style: must be an object.");
}

}  // namespace
}  // namespace corvalith::core
