// The small readers of filters, placements and sound settings, by their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ziroraraz/graph/document_readers.hpp"
#include "ziroraraz/graph/filters/effect_settings.hpp"
#include "ziroraraz/graph/graph_test_support.hpp"
#include "ziroraraz/graph/item_transform.hpp"
#include "ziroraraz/graph/sound/audio_filter_settings.hpp"
#include "ziroraraz/graph/sound/compressor_settings.hpp"
#include "ziroraraz/graph/text/text_settings.hpp"

namespace corvalith::ziroraraz {
namespace {

using testing::doc;

// Reads one effect and unwraps it as T. A refused read or another variant is recorded as a test
// failure and gives a default T, so the rest of the test still runs and std::get is not reached
// with the wrong alternative.
template <class T>
T effect_of(std::string_view id, std::string_view settings) {
  auto e = read_effect_settings(id, doc(settings), {});
  EXPECT_TRUE(e) << id << " " << settings;
  if (!e || !std::holds_alternative<T>(*e)) {
    ADD_FAILURE() << "wrong variant for " << id;
    return T{};
  }
  return std::get<T>(*e);
}

TEST(EffectSettings, DefaultsClampsAndVersions) {
  EXPECT_EQ(effect_of<effects::RoundedCorners>("corvalith_rounded_corners", "{}").radius, 40);
  EXPECT_EQ(effect_of<effects::RoundedCorners>("corvalith_rounded_corners", R"({"radius":-4})").radius, -4);

  // 2148676694 is 0x80123456. The key takes the low byte first, giving 0x56, 0x34, 0x12, and the
  // top byte 0x80 plays no part in it.
  const auto custom = effect_of<effects::ChromaKey>("chroma_key_filter_v2",
                                                   R"({"key_color_type":"custom","key_color":2148676694})");
  EXPECT_EQ(custom.key, (std::array<std::uint8_t, 3>{0x56, 0x34, 0x12}));
  // The same "red" gives different keys by kind: the chroma key ends up with green, while the
  // colour key below does take red.
  EXPECT_EQ(effect_of<effects::ChromaKey>("chroma_key_filter_v2", R"({"key_color_type":"red"})").key,
            (std::array<std::uint8_t, 3>{0, 255, 0}));
  EXPECT_EQ(effect_of<effects::ColorKey>("color_key_filter", R"({"key_color_type":"red"})").key,
            (std::array<std::uint8_t, 3>{255, 0, 0}));
  // The unversioned kind counts opacity in percent, so 50 becomes 0.5. The v2 kind yields full
  // opacity for the same number.
  EXPECT_FLOAT_EQ(effect_of<effects::ChromaKey>("chroma_key_filter", R"({"opacity":50})").opacity, 0.5F);
  EXPECT_FLOAT_EQ(effect_of<effects::ChromaKey>("chroma_key_filter_v2", R"({"opacity":50})").opacity, 1.0F);
  // Similarity is raised to 1 and smoothness lowered to 1000. The spill of -1e40 has no finite
  // 32-bit float, so 100 is expected here, not the low end of a range.
  const auto clamped = effect_of<effects::ChromaKey>("chroma_key_filter_v2",
                                                    R"({"similarity":0.5,"smoothness":5000,"spill":-1e40})");
  EXPECT_EQ(clamped.similarity, 1);
  EXPECT_EQ(clamped.smoothness, 1000);
  EXPECT_EQ(clamped.spill, 100);

  // The expected offsets fit (1 - gain) / 2: a gain of 4 gives -1.5, and a gain of 0.01 gives
  // 0.495.
  const auto c3 = effect_of<effects::ColorCorrection>("color_filter", R"({"contrast":3})");
  EXPECT_FLOAT_EQ(c3.contrast, 3);
  EXPECT_FLOAT_EQ(c3.brightness, -1.5F);
  const auto cm2 = effect_of<effects::ColorCorrection>("color_filter", R"({"contrast":-2})");
  EXPECT_FLOAT_EQ(cm2.contrast, -99);
  EXPECT_FLOAT_EQ(cm2.brightness, 0.495F);
  // alpha 0x7F, blue 1, green 2, red 3
  const auto col = effect_of<effects::ColorCorrection>("color_filter", R"({"color":2130772483})");
  EXPECT_EQ(col.multiply, 0x010203U);
  // Each channel is scaled by alpha 127/255 and rounded to nearest: red 3 gives 1.49 and so 1,
  // green 2 gives 0.996 and so 1, blue 1 gives 0.498 and so 0. Cutting instead of rounding would
  // lose the green.
  EXPECT_EQ(col.add, 0x000101U);
  // An explicit color_multiply wins over the value derived from "color".
  EXPECT_EQ(effect_of<effects::ColorCorrection>("color_filter", R"({"color":2130772483,"color_multiply":5})").multiply,
            5U);

  // 30000 is lowered to 16384, while 5.5 is no whole number and counts as 0 instead of being cut
  // to 5. Without "relative":false no size is set.
  const auto crop = effect_of<effects::Crop>("crop_filter", R"({"right":30000,"bottom":5.5})");
  EXPECT_EQ(crop.right, 16384);
  EXPECT_EQ(crop.bottom, 0);
  EXPECT_FALSE(crop.size);
  // The absolute size has the same top of 16384 for cx, and a negative cy ends at 0.
  const auto abs = effect_of<effects::Crop>("crop_filter", R"({"relative":false,"cx":99999,"cy":-480})");
  EXPECT_EQ(abs.size, (std::array<std::uint32_t, 2>{16384U, 0U}));

  // 300.0 is written with a fraction, so it is not taken as an integer and the width is 100. The 1
  // in limit_cy is not a boolean, so the height stays unlimited.
  const auto scroll = effect_of<effects::Scroll>("scroll_filter", R"({"limit_cx":true,"cx":300.0,"limit_cy":1})");
  EXPECT_EQ(scroll.width, 100U);
  EXPECT_FALSE(scroll.height);

  // Delays, unlike crops, accept fractions and cut them: 250.7 gives 250. The two kinds have
  // different tops, 500 ms here and 20000 ms for the async one, which also delays the sound.
  EXPECT_EQ(effect_of<effects::VideoDelay>("gpu_delay", R"({"delay_ms":600})").ms, 500U);
  EXPECT_EQ(effect_of<effects::VideoDelay>("gpu_delay", R"({"delay_ms":250.7})").ms, 250U);
  const auto async = effect_of<effects::VideoDelay>("async_delay_filter", R"({"delay_ms":25000})");
  EXPECT_EQ(async.ms, 20000U);
  EXPECT_TRUE(async.audio);
  // The switch to pixelate lies strictly above 0.5, so exactly 0.5 still blurs.
  EXPECT_FALSE(effect_of<effects::BlurArea>("corvalith_blur_area", R"({"mode":0.5})").pixelate);
  EXPECT_TRUE(effect_of<effects::BlurArea>("corvalith_blur_area", R"({"mode":0.51})").pixelate);
  // The look is cut toward zero, so 3.7 gives 3, and a negative number gives 0.
  EXPECT_EQ(effect_of<effects::Look>("corvalith_look", R"({"look":3.7})").look, 3U);
  EXPECT_EQ(effect_of<effects::Look>("corvalith_look", R"({"look":-2})").look, 0U);

  // With empty settings the first three give no effect. The last is a sound filter, which
  // read_audio_filter handles instead.
  for (auto id : {"clut_filter", "mask_filter", "corvalith_shader", "gain_filter"}) {
    EXPECT_FALSE(read_effect_settings(id, doc("{}"), {})) << id;
  }
}

TEST(ItemTransform, ReadsLooseKeysLeniently) {
  const auto empty = parse_item_transform(doc("{}"));
  EXPECT_EQ(empty, GraphTransform{});
  EXPECT_EQ(parse_item_transform(doc("null")), GraphTransform{});
  // Each key stands or falls alone. A scale of 1e300 overflows a float and becomes 1, and align
  // 4294967299 is 2^32 + 3, of which the low 32 bits leave 3. Crops of -1 and 1.5 count as 0,
  // while 70000 passes without a cap.
  const auto t = parse_item_transform(doc(
      R"({"pos":{"x":10.5,"y":-20},"scale":{"x":1e300,"y":-2},"align":4294967299,"bounds_type":6,
          "crop_left":-1,"crop_top":1.5,"crop_right":70000})"));
  EXPECT_EQ(t.x, 10.5F);
  EXPECT_EQ(t.y, -20);
  EXPECT_EQ(t.scale_x, 1);
  EXPECT_EQ(t.scale_y, -2);
  EXPECT_EQ(t.alignment, 3U);
  EXPECT_EQ(t.bounds_type, BoundsType::MaxOnly);
  EXPECT_EQ(t.crop_left, 0U);
  EXPECT_EQ(t.crop_top, 0U);
  EXPECT_EQ(t.crop_right, 70000U);
  // An array for pos, a fractional align and a bounds_type past the last known one each leave the
  // default in place, so the whole transform equals an untouched one.
  EXPECT_EQ(parse_item_transform(doc(R"({"pos":[1,2],"align":1.0,"bounds_type":7})")), GraphTransform{});
  // A negative align is not wrapped to 32 bits; the default 5 stays.
  EXPECT_EQ(parse_item_transform(doc(R"({"align":-1})")).alignment, 5U);
}

TEST(AudioFilterSettings, KindsDefaultsAndNoiseWays) {
  // Ids match byte for byte: neither case nor a trailing space is forgiven.
  EXPECT_FALSE(is_audio_filter_id("Gain_filter"));
  EXPECT_FALSE(is_audio_filter_id("gain_filter "));
  // A known id does not promise an effect: this kind is recognised, yet read_audio_filter returns
  // nothing for it.
  EXPECT_TRUE(is_audio_filter_id("corvalith_vst"));
  EXPECT_FALSE(read_audio_filter("corvalith_vst", doc("{}")));

  struct Case {
    std::string_view id;
    std::string_view settings;
    std::optional<AudioEffect> want;
  };
  using namespace audio_effect;
  // The rows pair near misses. 45 dB is lowered to 30, but 1e39 overflows a float and gives the
  // default 0. "gate" must match in case, while "PEAK" need not, though a trailing space spoils
  // it. An expected nullopt means that the filter is left out of the chain, which differs from an
  // effect with default numbers.
  const Case cases[] = {
      {"gain_filter", R"({"db":45})", Gain{30}},
      {"gain_filter", R"({"db":1e39})", Gain{0}},
      {"gain_filter", R"({"db":"6"})", Gain{0}},
      {"limiter_filter", R"({"threshold":3,"release_time":-5})", Limiter{0, 0}},
      {"expander_filter", R"({"presets":"gate"})", Expander{10, -40, 10, 125, 0, true}},
      {"expander_filter", R"({"presets":"Gate"})", Expander{2, -40, 10, 50, 0, true}},
      {"expander_filter", R"({"detector":"PEAK"})", Expander{2, -40, 10, 50, 0, false}},
      {"expander_filter", R"({"detector":"peak "})", Expander{2, -40, 10, 50, 0, true}},
      {"corvalith_deepfilter", R"({"strength":0})", std::nullopt},
      {"corvalith_deepfilter", R"({"strength":250})", StrongNoiseRemoval{100}},
      {"corvalith_deepfilter", R"({"strength":50.0})", StrongNoiseRemoval{40}},
      {"corvalith_deepfilter", R"({"strength":-3})", StrongNoiseRemoval{40}},
      {"noise_suppress_filter", "{}", StrongNoiseRemoval{50}},
      {"noise_suppress_filter", R"({"suppress_level":-45})", StrongNoiseRemoval{75}},
      {"noise_suppress_filter", R"({"suppress_level":-100})", StrongNoiseRemoval{100}},
      {"noise_suppress_filter", R"({"suppress_level":0})", std::nullopt},
      {"noise_suppress_filter_v2", "{}", LightNoiseRemoval{100}},
      {"noise_suppress_filter_v2", R"({"method":"speex","suppress_level":-30})", StrongNoiseRemoval{50}},
      {"noise_suppress_filter_v2", R"({"method":"rnnoise","suppress_level":0})", std::nullopt},
      {"noise_suppress_filter", R"({"method":"nvafx","intensity":0.5})", StrongNoiseRemoval{20}},
      {"noise_suppress_filter", R"({"method":"nvafx","intensity":0.01})", StrongNoiseRemoval{1}},
      {"noise_suppress_filter", R"({"method":"nvafx","intensity":0})", std::nullopt},
      {"limiter_filter", "[1,2]", Limiter{-6, 60}},
      {"compressor_filter", R"({"ratio":0.5,"threshold":5,"attack_time":1e300,"release_time":"100","output_gain":-40})",
       Compressor{{1, 0, 6, 60, -32}}},
      {"compressor_filter", R"({"sidechain_source":"Mic"})", std::nullopt},
  };
  // Optionals compare by presence, then variant, then every field exactly, so a right number in
  // the wrong kind of effect still fails.
  for (const auto& c : cases) EXPECT_EQ(read_audio_filter(c.id, doc(c.settings)), c.want) << c.id << c.settings;

  // Spaces alone and "none" in any case, padded or not, all mean that no source is named.
  for (auto blank : {R"({"sidechain_source":"   "})", R"({"sidechain_source":"None"})",
                     R"({"sidechain_source":" none "})"}) {
    EXPECT_FALSE(sidechain_source_of(doc(blank))) << blank;
  }
  // Only the outer spaces go; the one inside the name stays.
  EXPECT_EQ(sidechain_source_of(doc(R"({"sidechain_source":"  Mic 1 "})")), "Mic 1");
}

TEST(DocumentReaders, PrivacyCameraKeyEverywhereAndNames) {
  using List = std::vector<std::string>;
  // The notification centre is hidden unless hide_notifications is false, and it comes before the
  // listed apps. Empty texts and non-texts in hide_apps are skipped, and a privacy member of the
  // wrong type acts like a missing one.
  EXPECT_EQ(hidden_app_list(doc("{}")), List{"com.apple.notificationcenterui"});
  EXPECT_EQ(hidden_app_list(doc(R"({"corvalith":{"privacy":{"hide_notifications":false,"hide_apps":["a"]}}})")),
            List{"a"});
  EXPECT_EQ(hidden_app_list(doc(R"({"corvalith":{"privacy":{"hide_apps":["a","",5,"b"]}}})")),
            (List{"com.apple.notificationcenterui", "a", "b"}));
  EXPECT_EQ(hidden_app_list(doc(R"({"corvalith":{"privacy":3}})")), List{"com.apple.notificationcenterui"});

  // Only the part behind the colons is kept, in lower case.
  EXPECT_EQ(camera_device_key("dshow_input", doc(R"({"video_device_id":"A:B:C\\D"})")), "c\\d");
  // The escape #3A turns into a colon but does not split the id, so the whole text stays, case
  // included.
  EXPECT_EQ(camera_device_key("dshow_input", doc(R"({"video_device_id":"Cam#3Aabc"})")), "Cam:abc");
  // With nothing behind the colon the whole id serves as the key, while an empty id gives no key
  // at all.
  EXPECT_EQ(camera_device_key("dshow_input", doc(R"({"video_device_id":"Cam:"})")), "Cam:");
  EXPECT_FALSE(camera_device_key("dshow_input", doc(R"({"video_device_id":""})")));
  EXPECT_EQ(camera_device_key("v4l2_input", doc(R"({"device_id":"/dev/video0"})")), "/dev/video0");
  // The kind decides whether there is a camera: the same device_id on an image source gives
  // nothing.
  EXPECT_FALSE(camera_device_key("image_source", doc(R"({"device_id":"/dev/video0"})")));

  const auto none = read_everywhere_flags(doc("{}"));
  EXPECT_TRUE(none.main && none.vertical);
  // The 1 is not a boolean, so main keeps its default of true; only a real false switches a flag
  // off.
  const auto f = read_everywhere_flags(doc(R"({"corvalith_everywhere":{"vertical":false,"main":1}})"));
  EXPECT_TRUE(f.main);
  EXPECT_FALSE(f.vertical);

  EXPECT_EQ(clean_display_name("\xEF\xBB\xBF  "), "");
  // The literal is split because a hex escape takes every hex digit after it and would swallow the
  // "b". The zero-width space is removed even inside a word.
  EXPECT_EQ(clean_display_name("a\xE2\x80\x8B" "b"), "ab");
  // No-break spaces are trimmed at both ends but kept between letters.
  EXPECT_EQ(clean_display_name("\xC2\xA0" "a\xC2\xA0" "b\xC2\xA0"), "a\xC2\xA0" "b");
  // The invisible direction marks around the word are dropped.
  EXPECT_EQ(clean_display_name("\xE2\x81\xA6word\xE2\x81\xA9"), "word");
}

TEST(TextSettings, ColoursWrapBoxAndFlags) {
  // 4278190335 is 0xFF0000FF. A single "color" fills both ends, so there is no gradient.
  const auto gdi = read_text_settings("text_gdiplus_v3", doc(R"({"color":4278190335})"));
  EXPECT_EQ(gdi.color1, 0xFF0000FFU);
  EXPECT_EQ(gdi.color2, 0xFF0000FFU);
  EXPECT_FALSE(gdi.gradient);
  EXPECT_FALSE(read_text_settings("text_ft2_source_v2", doc("{}")).gradient);
  // 4278190080 is 0xFF000000, opaque black. It differs from the white color1 default, which makes
  // this a gradient.
  const auto grad = read_text_settings("text_ft2_source_v2", doc(R"({"color2":4278190080})"));
  EXPECT_TRUE(grad.gradient);
  EXPECT_EQ(grad.color1, 0xFFFFFFFFU);
  // Asking for word wrap without giving a width does not wrap.
  const auto wrap = read_text_settings("text_ft2_source_v2", doc(R"({"word_wrap":true})"));
  EXPECT_FALSE(wrap.wrap);
  EXPECT_EQ(wrap.wrap_width, 0U);
  // Half of 255 is 127.5, rounded up to 0x80 as the alpha byte above the colour 0x0000FF.
  const auto box = read_text_settings("text_ft2_source_v2", doc(R"({"bk_opacity":50,"bk_color":255})"));
  EXPECT_EQ(box.background_color, 0x800000FFU);
  EXPECT_EQ(box.margin, 12U);
  // Zero opacity means no background at all, and 150 percent is held at alpha 255.
  EXPECT_FALSE(read_text_settings("x", doc(R"({"bk_opacity":0,"bk_color":255})")).background);
  EXPECT_EQ(read_text_settings("x", doc(R"({"bk_opacity":150})")).background_color >> 24, 255U);
  // The flags are bits: 3 sets both bold and italic, while 4 sets neither.
  const auto bi = read_text_settings("x", doc(R"({"font":{"flags":3}})"));
  EXPECT_TRUE(bi.bold && bi.italic);
  const auto u = read_text_settings("x", doc(R"({"font":{"flags":4}})"));
  EXPECT_FALSE(u.bold || u.italic);
}

TEST(TextSettings, CountdownAimsAtTheNextOccurrence) {
  // Work in UTC so the test doesn't depend on the machine's zone.
  setenv("TZ", "UTC", 1);
  // The C library takes up the changed TZ here. Both calls affect the whole process, so later
  // tests in it run in UTC too.
  tzset();
  constexpr std::int64_t kDay = 86'400'000;
  // A whole number of days since the epoch is a midnight in UTC.
  const std::int64_t midnight = 20000 * kDay;
  const std::int64_t at_2130 = midnight + (21 * 60 + 30) * 60'000;
  // A time equal to now counts as already past and moves to the next day; one second earlier it is
  // still today.
  EXPECT_EQ(countdown_target_ms("21:30", at_2130), at_2130 + kDay);
  EXPECT_EQ(countdown_target_ms("21:30", at_2130 - 1000), at_2130);
  // Outer spaces and a one-digit hour are accepted.
  EXPECT_EQ(countdown_target_ms(" 7:05 ", midnight), midnight + (7 * 60 + 5) * 60'000);
  EXPECT_EQ(countdown_target_ms("21.30", midnight).error(), "a countdown time is written like 21:30, not \"21.30\"");
}

}  // namespace
}  // namespace corvalith::ziroraraz
