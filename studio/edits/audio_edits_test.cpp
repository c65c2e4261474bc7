// Sound in the document: faders in decibels, the vertical picture's own mix, the
// global channels, a mixer strip's values, and the collection's ducking and privacy.
#include "studio/edits/audio_edits.hpp"

#include <gtest/gtest.h>

#include "studio/document/audio_channel_view.hpp"
#include "studio/edits/collection_settings.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;
using testing::text_of;

TEST(AudioEdits, GainsBalanceAndTheVerticalMix) {
  // -250 lands on the same floor as -100, and 40 is held to 26 dB: 10^(26/20) is about 19.95.
  for (const auto& [db, want] : std::vector<std::pair<float, std::string>>{
           {-100, "0.0"}, {-250, "0.0"}, {0, "1.0"}, {40, "19.952623149688797"}, {-6, "0.5011872336272722"}}) {
    EXPECT_EQ(text_of(gain_multiplier(db)), want) << db;
  }
  // Mic has main values to copy; Music has neither, so its vertical mix must come from the
  // defaults.
  auto stage = stage_of(R"({"sources":[{"name":"Mic","volume":0.5,"muted":true},{"name":"Music"}]})");
  ASSERT_TRUE(set_balance(*stage, "Mic", 0.3F));
  // 0.3 as a float, widened to a double, shows the float's rounding.
  EXPECT_EQ(text_of(document_of(*stage)["sources"][0]["balance"]), "0.30000001192092896");
  ASSERT_TRUE(set_vertical_volume_db(*stage, "Mic", -20));
  auto mic = document_of(*stage)["sources"][0];
  EXPECT_EQ(mic["corvalith_vertical_muted"], true);  // fixed at the main mute
  // -20 dB is 10^(-1); it replaces the 0.5 seeded from the main fader.
  EXPECT_EQ(text_of(mic["corvalith_vertical_volume"]), "0.1");
  // Setting only the mute also fixes the vertical volume, here at the default 1.0.
  ASSERT_TRUE(set_vertical_muted(*stage, "Music", false));
  EXPECT_EQ(document_of(*stage)["sources"][1]["corvalith_vertical_volume"], 1.0);
  // Linking again takes both vertical members away, not just the one last set.
  ASSERT_TRUE(set_vertical_linked(*stage, "Mic", true));
  mic = document_of(*stage)["sources"][0];
  EXPECT_FALSE(mic.contains("corvalith_vertical_volume") || mic.contains("corvalith_vertical_muted"));
}

// Desk sits in the first channel and is also shown by an item in Main and one in Tall, a scene of
// the vertical picture. The steps build on each other: refill the channel, take it off the main
// picture, then off the vertical one.
TEST(AudioEdits, GlobalChannelsFillClearAndLeaveAPicture) {
  auto stage = stage_of(R"({"sources":[
      {"id":"scene","name":"Main","settings":{"items":[{"id":1,"name":"Desk"}]}},
      {"id":"scene","name":"Tall","settings":{"items":[{"id":1,"name":"Desk"}]}},
      {"id":"image_source","name":"Taken"}],
    "corvalith":{"vertical":{"on":true,"scene_order":[{"name":"Tall"}]}},
    "DesktopAudioDevice1":{"name":"Desk","volume":0.25,"filters":[{"name":"Gain"}]}})");
  // The channel number is checked even when the call would only clear a channel.
  EXPECT_EQ(set_audio_channel(*stage, 0, std::nullopt, true, true).error().text, "channel: 1 to 6.");
  EXPECT_EQ(set_audio_channel(*stage, 1, ChannelDevice{"pulse_output_capture", "Desk", {}}, false, false).error().text,
            "A sound plays on at least one picture.");
  // The name belongs to an ordinary source, and channel 3 is empty, so the name check applies.
  EXPECT_EQ(set_audio_channel(*stage, 3, ChannelDevice{"pulse_input_capture", "Taken", {}}, true, true).error().text,
            "\"Taken\" is taken: pick another name.");
  // The same name: no name check, nothing of the old source kept, its items stay.
  ASSERT_TRUE(set_audio_channel(*stage, 1, ChannelDevice{"pulse_output_capture", "Desk", parse(R"({"device_id":"x"})")},
                                true, true));
  auto desk = document_of(*stage)["DesktopAudioDevice1"];
  // The old volume of 0.25 and the Gain filter are gone, which shows the source was built anew and
  // not merged.
  EXPECT_EQ(desk["volume"], 1.0);
  EXPECT_EQ(desk["filters"], json::Value::array());
  EXPECT_EQ(desk["settings"]["device_id"], "x");
  // Playing on both pictures is stored as no flags at all.
  EXPECT_FALSE(desk.contains("corvalith_everywhere"));
  EXPECT_EQ(document_of(*stage)["sources"][0]["settings"]["items"].size(), 1U);

  ASSERT_TRUE(take_channel_off_canvas(*stage, 1, 0));
  EXPECT_EQ(text_of(document_of(*stage)["DesktopAudioDevice1"]["corvalith_everywhere"]), R"({"main":false,"vertical":true})");
  EXPECT_EQ(document_of(*stage)["sources"][0]["settings"]["items"].size(), 0U);  // only the main picture shows Main
  // Tall's item goes first, then both flags are false. With no item left, Desk isn't moved into
  // "sources", whose three entries stay as they were.
  ASSERT_TRUE(take_channel_off_canvas(*stage, 1, 1));
  const auto doc = document_of(*stage);
  EXPECT_FALSE(doc.contains("DesktopAudioDevice1"));
  EXPECT_EQ(doc["sources"].size(), 3U);  // no scene shows Desk any more: it is dropped
  EXPECT_EQ(set_plays_everywhere(*stage, "Taken", true, true).error().text, "\"Taken\" doesn't play everywhere.");
}

// Stored values are turned into what a strip shows, with out-of-range and null members among them.
TEST(AudioEdits, AMixerStripReadsTheSourcesSound) {
  auto stage = stage_of("{}");
  const auto view = audio_channel_view(*stage, parse(R"({"name":"Mic","id":"pulse_input_capture","volume":0.5,
      "mixers":5,"sync":-2500000,"push-to-talk-delay":9000,"flags":2,"corvalith_vertical_volume":null,
      "monitoring_type":7})"), true, 3);
  // 20 * log10(0.5) is about -6.02.
  EXPECT_NEAR(view.volume_db, -6.02, 0.01);
  // 5 is binary 101, so bits 0 and 2 give tracks 1 and 3.
  EXPECT_EQ(view.tracks, (std::vector<std::uint8_t>{1, 3}));
  // -2500000 ns is -2.5 ms, cut toward zero.
  EXPECT_EQ(view.sync_ms, -2);
  // The stored 9000 is held to the same limit that writing a delay uses.
  EXPECT_EQ(view.push_to_talk_delay_ms, 5000U);
  EXPECT_TRUE(view.mono);
  // A null vertical volume counts as absent, so the strip is still linked.
  EXPECT_TRUE(view.vertical_linked);
  EXPECT_TRUE(view.microphone);
  EXPECT_TRUE(view.everywhere_main && view.everywhere_vertical);
  // A stored monitoring type of 7 reads as 0.
  EXPECT_EQ(view.monitoring, 0);
  EXPECT_FALSE(microphone_default("pulse_input_capture", "Elgato HD60", "", false, 0));
  EXPECT_FALSE(microphone_default("pulse_input_capture", "Mic", "", true, 2));
  // Zero has no logarithm, so silence reads as the lowest fader position.
  EXPECT_EQ(audio_channel_view(*stage, parse(R"({"volume":0})"), false, 0).volume_db, -100);
  // Without "mixers" the strip shows track 1 alone.
  EXPECT_EQ(audio_channel_view(*stage, parse("{}"), false, 0).tracks, (std::vector<std::uint8_t>{1}));
}

// All cases share one stage, so an accepted request starts from what the one before it left.
TEST(CollectionSettings, DuckingAndPrivacyAreCheckedThenWrittenWhole) {
  auto stage = stage_of(R"({"corvalith":{"audio":{"ducking":{"voices":["Old"]},"loudness_lufs":-14.0}}})");
  struct Case {
    const char* request;
    const char* error;  // nullptr: writes `stored`
    const char* stored;
  };
  // An absent setting is written as null, not kept: the empty request clears both the stored
  // ducking and the loudness. An empty ducking object gets a depth of -12 and empty lists. A text
  // where a list belongs reads as an empty list, but a list holding a number is refused.
  const Case cases[] = {
      {"{}", nullptr, R"({"ducking":null,"loudness_lufs":null})"},
      {R"({"ducking":{}})", nullptr, R"({"ducking":{"depth_db":-12.0,"music":[],"voices":[]},"loudness_lufs":null})"},
      {R"({"ducking":{"voices":"Mic","depth_db":-40},"loudness_lufs":-14})", nullptr,
       R"({"ducking":{"depth_db":-40.0,"music":[],"voices":[]},"loudness_lufs":-14.0})"},
      {R"({"loudness_lufs":"x"})", nullptr, R"({"ducking":null,"loudness_lufs":null})"},
      {R"({"ducking":{"depth_db":-2.5}})", "ducking.depth_db: -40 to -3 dB.", nullptr},
      {R"({"ducking":{"voices":["Mic"],"music":["Mic"]}})", "ducking: a source can't duck itself.", nullptr},
      {R"({"ducking":{"music":[1]}})", "ducking.music: source names.", nullptr},
      {R"({"loudness_lufs":-31})", "loudness_lufs: -30 to -8 LUFS (-14 for most platforms).", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto before = document_of(*stage);
    const auto r = set_audio_settings(*stage, parse(c.request));
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().text, c.error);
      // A refused request must leave the whole document as it was.
      EXPECT_EQ(document_of(*stage), before);
    } else {
      ASSERT_TRUE(r) << r.error().text;
      EXPECT_EQ(text_of(audio_settings(*stage)), c.stored);
    }
  }
  // A name made only of zero-width spaces counts as no name.
  EXPECT_EQ(set_privacy(*stage, parse(R"({"hide_apps":["\u200b\u200b"]})")).error().text,
            "hide_apps: app names or bundle ids.");
  EXPECT_EQ(set_privacy(*stage, parse(R"({"hide_notifications":1})")).error().text, "hide_notifications: true or false.");
  // The first object wins: "a" stays 1 and "b" is added. Nested objects aren't merged, so "s"
  // doesn't gain "y".
  EXPECT_EQ(text_of(merge_json_objects(parse(R"({"a":1,"s":{"x":1}})"), parse(R"({"a":2,"b":3,"s":{"y":2}})"))),
            R"({"a":1,"b":3,"s":{"x":1}})");
}

}  // namespace
}  // namespace corvalith::studio
