/*
 * Pins how the settings documents are read from and written to JSON: what the defaults fill in,
 * which input is refused and with what message, and the object and array forms of rules. Some
 * default texts are spelled out instead of taken from the constants, so changing one fails here.
 */
#include "engine/studio/studio_documents.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::engine {
namespace {

TEST(StudioDocuments, DefaultsFillWhatADocumentLeavesOut) {
  auto modules = json::from_text<ModulesConfig>("{}");
  ASSERT_TRUE(modules);
  EXPECT_FALSE(modules->roulette.enabled);
  EXPECT_FALSE(modules->duel.enabled);
  EXPECT_TRUE(modules->quotes.enabled);
  EXPECT_EQ(modules->shoutout.template_text, "Go show some love to {target}! {target_game_note} {url}");

  auto counters = json::from_text<std::vector<CounterDef>>(R"([{"name":"deaths"}])");
  ASSERT_TRUE(counters);
  EXPECT_EQ((*counters)[0].reply, "{counter}: {count}");
  EXPECT_TRUE((*counters)[0].enabled);
  EXPECT_FALSE((*counters)[0].command);

  // One key inside at_zero must not clear its siblings, and the absent watch still gets a full
  // default record.
  auto show = json::from_text<ShowConfig>(R"({"at_zero":{"unmute":true}})");
  ASSERT_TRUE(show);
  EXPECT_TRUE(show->at_zero.switch_scene);
  EXPECT_TRUE(show->at_zero.unmute);
  EXPECT_EQ(show->recap_message, std::string(kDefaultRecap));
  EXPECT_EQ(show->watch.mic_silent_s, 120u);
}

TEST(StudioDocuments, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* text;
    const char* want;  // part of the error
  };
  // Error text is matched by part only. An empty want is found at position 0 in any string, so the
  // last two cases check just that reading fails.
  const Case kCases[] = {
      {R"([{"command":"!d"}])", "missing field `name`"},
      {R"({"name":"x"})", "sequence"},
      {"null", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    auto r = json::from_text<std::vector<CounterDef>>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(json::to_text(r.error()).find(c.want), std::string::npos) << json::to_text(r.error());
  }
  // max_sessions_ok is missing too, but being optional it isn't what the error names.
  auto bench = json::from_text<PersistedStudioBench>(R"({"encoder_id":"x","max_mpx_s":2,"measured_at":1})");
  ASSERT_FALSE(bench);
  EXPECT_NE(json::to_text(bench.error()).find("host_sig"), std::string::npos);
  auto loud = json::from_text<MomentsConfig>(R"({"volume":250,"spike_factor":50})");
  ASSERT_TRUE(loud);
  EXPECT_EQ(loud->volume, 250);
  EXPECT_FALSE(json::from_text<MomentsConfig>(R"({"volume":256})"));
  // A repeated key is an error even when both values are the same.
  EXPECT_FALSE(json::from_text<ModulesConfig>(R"({"dice":{},"dice":{}})"));
}

TEST(StudioDocuments, EventRulesAndGameScenes) {
  // The first rule is an object, the second an array whose null stands for no scene; both land in
  // the same list.
  auto scenes = json::from_text<ScenesConfig>(
      R"({"event_rules":[{"when":"raid","scene":"Raid","seconds":10},["gift",3,null,"Confetti",5]],)"
      R"("game_scenes":[["game.exe","Game"]]})");
  ASSERT_TRUE(scenes) << json::to_text(scenes.error());
  ASSERT_EQ(scenes->event_rules.size(), 2u);
  EXPECT_EQ(scenes->event_rules[0].when, RuleEvent::Raid);
  EXPECT_EQ(scenes->event_rules[0].min, 0u);
  EXPECT_EQ(scenes->event_rules[1].source, "Confetti");
  EXPECT_EQ(scenes->game_scenes[0].scene, "Game");
  // source is left out because it is empty, while min appears with its default 0.
  EXPECT_EQ(json::to_text(scenes->event_rules[0]), R"({"when":"raid","min":0,"scene":"Raid","seconds":10})");

  auto missing = json::from_text<ScenesConfig>(R"({"event_rules":[{"when":"sub"}]})");
  ASSERT_FALSE(missing);
  EXPECT_NE(json::to_text(missing.error()).find("missing field `seconds`"), std::string::npos);
  auto unknown = json::from_text<ScenesConfig>(R"({"event_rules":[{"when":"Follow","seconds":1}]})");
  ASSERT_FALSE(unknown);
  EXPECT_NE(json::to_text(unknown.error()).find("unknown variant `Follow`"), std::string::npos);
}

}  // namespace
}  // namespace corvalith::engine
