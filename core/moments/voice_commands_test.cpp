/*
 * Pins down how spoken text becomes commands, from word splitting through fixed phrases to scene
 * names. Most cases sit in tables that pair an utterance with the expected result, and a failure
 * prints the utterance. The fixed-phrase table compares commands through their debug text, so the
 * last test, which fixes that text, also supports the table's expectations.
 */
#include "core/moments/voice_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::core {
namespace {

using voice::Back;
using voice::Brb;
using voice::RecordOff;
using voice::RecordOn;

// Joins the debug texts with single spaces; no commands give "", which is how the table below says
// that nothing was recognised.
std::string texts(const std::vector<VoiceCommand>& commands) {
  std::string out;
  for (const auto& c : commands) out += (out.empty() ? "" : " ") + debug_text(c);
  return out;
}

TEST(VoiceCommandWords, LowerCasedWithoutApostrophesSplitAtEverythingElse) {
  // Apostrophes, straight or U+2019, vanish inside a word, while the hyphen splits: "don't-go"
  // gives "dont" and "go".
  EXPECT_EQ(command_words("I\u2019m BACK, don't-go"), (std::vector<std::string>{"im", "back", "dont", "go"}));
  EXPECT_EQ(command_words("  Ärger über STRASSE 42€x "),
            (std::vector<std::string>{"ärger", "über", "strasse", "42", "x"}));
  EXPECT_EQ(command_words("ΣΟΦΊΑ"), (std::vector<std::string>{"σοφία"})) << "full Unicode lower-casing";
  EXPECT_TRUE(command_words("?!  …").empty());
}

TEST(VoiceCommandFixed, BreakThenRecording) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // "im back brb" gives only Brb although "back" is spoken first, and of two recording phrases the
  // first one counts. Whole words must match, so "recordings" and "restart" trigger nothing.
  const Case cases[] = {
      {"BRB", "Brb"},
      {"Be right back!", "Brb"},
      {"be, right back", "Brb"},
      {"I\u2019m back", "Back"},
      {"I'm back", "Back"},
      {"ok I am back now", "Back"},
      {"im", ""},
      {"back", ""},
      {"recording", ""},
      {"", ""},
      {"im back brb", "Brb"},
      {"brb, start recording", "Brb RecordOn"},
      {"start recording then stop recording", "RecordOn"},
      {"please stop the recording", "RecordOff"},
      {"start the recordings", ""},
      {"restart recording", ""},
      {"i am not back", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(parse_fixed_commands(c.text)), c.want) << c.text;
}

TEST(VoiceCommandScene, TheClosestUnambiguousNameWins) {
  struct Case {
    std::vector<std::string> scenes;
    std::string_view text;
    std::optional<std::string> want;
  };
  const std::vector<std::string> gaming = {"Gaming", "Gaming Cam"};
  // "Main Cam" and "Cam Main" hold the same words, so "main cam" fits both equally and no scene is
  // chosen. "Gaming" and "gaming" tie likewise once lower-cased. A name without words, such as
  // "!!!", is not matched.
  const Case cases[] = {
      {gaming, "switch to gaming", "Gaming"},
      {gaming, "okay go to the gaming cam scene", "Gaming Cam"},
      {gaming, "Switch to GAMING CAM please", "Gaming Cam"},
      {{"Main", "Main Cam", "Cam Main"}, "go to the main cam scene", std::nullopt},
      {{"Main", "Main Cam", "Cam Main"}, "go to main", "Main"},
      {{"The Lobby"}, "switch to lobby", "The Lobby"},
      {{"Just Chatting"}, "switch to chatting", "Just Chatting"},
      {gaming, "switch to", std::nullopt},
      {gaming, "switch to the scene", std::nullopt},
      {gaming, "switch the scene to gaming", std::nullopt},
      {gaming, "switch to cooking", std::nullopt},
      {{"!!!", "Gaming"}, "switch to gaming", "Gaming"},
      {{"!!!"}, "switch to the scene now", std::nullopt},
      // every word after the first "switch to" is a target word
      {gaming, "switch to cooking then go to gaming", "Gaming"},
      {{"Gaming", "gaming"}, "switch to gaming", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_scene_switch(c.text, c.scenes), c.want) << c.text;
}

TEST(VoiceCommandDebugText, NamesTheVariantAndTheScene) {
  EXPECT_EQ(debug_text(Brb{}), "Brb");
  EXPECT_EQ(debug_text(Back{}), "Back");
  EXPECT_EQ(debug_text(RecordOn{}), "RecordOn");
  EXPECT_EQ(debug_text(RecordOff{}), "RecordOff");
  EXPECT_EQ(debug_text(voice::Scene{"Just Chatting"}), "Scene(\"Just Chatting\")");
}

}  // namespace
}  // namespace corvalith::core
