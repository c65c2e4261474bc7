/*
 * Tests the request check and the sorting of failure texts as plain functions, without an engine
 * or a Studio. Each test is a table: a request with the refusal it should get, or a failure text
 * with its code and hint.
 */
#include "engine/studio_host/reads/studio_engine_views.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::engine {
namespace {

using studio::CaptionsSet;

TEST(StudioCaptionsRequest, TheFirstRefusalWins) {
  // Exactly the longest source allowed: one more letter is refused below, while spaces around it
  // are trimmed and don't count.
  const std::string hundred(100, 'x');
  struct Case {
    CaptionsSet request;
    std::optional<std::string> want;
  };
  // Spelled out in full, so a language added, dropped or moved in the list shows up here.
  const std::string languages =
      "language: one of auto, en, hi, es, pt, fr, de, ja, ko, ru, ar, id, tr.";
  const std::string source = "source: the sound to listen to, 1 to 100 characters on one line.";
  // The second row has two bad members and expects only the engine's refusal. "Whisper" and "EN"
  // fail by their letter case alone, and the row with on but no source shows that a missing source
  // is refused like a blank one.
  const Case cases[] = {
      {CaptionsSet{}, std::nullopt},
      {CaptionsSet{.engine = "Whisper", .model = "huge"}, "engine: apple or whisper."},
      {CaptionsSet{.model = "huge"}, "model: base or small."},
      {CaptionsSet{.language = "EN"}, languages},
      {CaptionsSet{.on = true, .engine = "apple"}, source},
      {CaptionsSet{.source = "   ", .on = true}, source},
      {CaptionsSet{.source = "Mic\nDesk", .on = true}, source},
      {CaptionsSet{.source = hundred + "x", .on = true}, source},
      {CaptionsSet{.source = "  " + hundred + " ", .on = true}, std::nullopt},
      // Asking alone needs no source, but its other members are still checked.
      {CaptionsSet{.on = true, .ask = true}, std::nullopt},
      {CaptionsSet{.ask = true, .language = "xx"}, languages},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_captions_request(c.request), c.want) << json::to_text(c.request);
  }
}

TEST(StudioCaptionsRequest, SpeechFailuresAreCaptionsUnavailable) {
  struct Case {
    std::string text;
    std::string code;
    std::optional<std::string> hint;
  };
  // The second text also contains "speech" and must still get its own hint. "Speech" and
  // "Dictation" in the next two are written with capitals, so they match only because the search
  // ignores letter case.
  const Case cases[] = {
      {"Live captions work on a Mac for now.", "captions_unavailable", "Windows captions come in a later update."},
      {"Allow speech recognition in the system settings.", "captions_unavailable",
       "Press Allow speech recognition in Live captions."},
      {"Captions couldn't start: Speech recognition isn't available in this version.", "captions_unavailable",
       "Then try again."},
      {"Dictation is off.", "captions_unavailable", "Then try again."},
      {"Start the Studio first.", "studio_stopped", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto error = describe_captions_error(c.text);
    // Fatal when it is another kind of error, since the checks after it read through the pointer.
    const auto* action = error.as<EngineError::Action>();
    ASSERT_NE(action, nullptr) << c.text;
    EXPECT_EQ(action->error.code, c.code) << c.text;
    EXPECT_EQ(action->error.message, c.text);
    // The status and hint are compared for captions failures only; the "studio_stopped" row gets
    // its own from the general Studio error, so its empty hint is not an expectation.
    if (c.code == "captions_unavailable") {
      EXPECT_EQ(action->error.status, 422);
      EXPECT_EQ(action->error.hint, c.hint) << c.text;
    }
  }
}

}  // namespace
}  // namespace corvalith::engine
