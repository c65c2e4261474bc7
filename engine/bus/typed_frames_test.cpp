/*
 * Pins down the JSON text of each typed frame, since the reader of a frame depends on its exact
 * member names and nulls. Whole-text comparisons also fix the sorted member order and the outer
 * shape of data, optional seq, type and v. Searches within the text are used where one member is
 * the point.
 */
#include "engine/bus/typed_frames.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

// Only the id and kind are set; everything else keeps its default.
core::RenderedAlert small_alert() {
  core::RenderedAlert a;
  a.alert_id = "a1";
  a.kind = "follow";
  return a;
}

// The expected alert text comes from the same conversion the builders use, so these tests check
// what surrounds an alert and not the alert's own members.
std::string alert_text() { return json::value_to_text(json::to_value(small_alert())); }

TEST(TypedFrames, QueueFrameWritesOnlyTheViewMembers) {
  core::AlertQueue empty;
  EXPECT_EQ(*build_typed_frame("queue", empty),
            R"({"data":{"muted":false,"paused":false,"playing":null,"waiting":[]},"type":"queue","v":1})");

  core::AlertQueue q;
  q.paused = true;
  // Of these values only the alert and the start time 100 may reach the page; 9999 and true must
  // not show up in the text.
  q.playing = core::Playing{small_alert(), 100, 9999, true};
  // -3 is the priority and 50 the enqueue time; the sorted output puts them the other way round.
  q.waiting.push_back(core::Waiting{small_alert(), -3, 50});
  EXPECT_EQ(*build_typed_frame("queue", q),
            R"({"data":{"muted":false,"paused":true,"playing":{"alert":)" + alert_text() +
                R"(,"started_at":100},"waiting":[{"alert":)" + alert_text() +
                R"(,"enqueued_at":50,"priority":-3}]},"type":"queue","v":1})");
}

TEST(TypedFrames, SmartSuggestionWritesEveryMemberAndNullForTheAbsent) {
  // JSON has no NaN, so this confidence must come out as null, just like the members left unset.
  core::SmartSuggestion s{.id = "s1", .name = "Ann", .text = "hi", .action = "delete", .category = "spam",
                          .reason = "links", .confidence = std::numeric_limits<double>::quiet_NaN(), .at = 5};
  EXPECT_EQ(*build_smart_mod_frame(s),
            R"({"data":{"action":"delete","at":5,"by":null,"category":"spam","confidence":null,"done":null,)"
            R"("error":null,"id":"s1","login":null,"message_id":null,"name":"Ann","platform":"twitch",)"
            R"("reason":"links","seconds":null,"state":"suggested","text":"hi","user_id":null},)"
            R"("type":"smart_mod","v":1})");
  s.confidence = 0.5;
  s.seconds = 600;
  s.state = core::SmartSuggestionState::Undone;
  auto text = *build_smart_mod_frame(s);
  EXPECT_NE(text.find(R"("confidence":0.5)"), std::string::npos);
  EXPECT_NE(text.find(R"("seconds":600)"), std::string::npos);
  EXPECT_NE(text.find(R"("state":"undone")"), std::string::npos);
}

TEST(TypedFrames, LiveAlertLeavesOutWhatIsUnsetButAlwaysWritesCleared) {
  LiveAlert a{.id = "auto_quality", .message = "Upload struggled: quality is at 70%"};
  EXPECT_EQ(*build_live_alert_frame(a),
            R"({"data":{"cleared":false,"id":"auto_quality","level":"warn",)"
            R"("message":"Upload struggled: quality is at 70%"},"type":"live_alert","v":1})");
  // detail stays unset here, so it is missing from the second text too.
  a.source = "Mic";
  a.action = "unmute";
  a.dismiss = "muted_on_purpose";
  a.cleared = true;
  EXPECT_EQ(*build_live_alert_frame(a),
            R"({"data":{"action":"unmute","cleared":true,"dismiss":"muted_on_purpose","id":"auto_quality",)"
            R"("level":"warn","message":"Upload struggled: quality is at 70%","source":"Mic"},)"
            R"("type":"live_alert","v":1})");
}

TEST(TypedFrames, EventFrameHasNullChannelAndNoRawWhenAbsent) {
  // The event's own number 4 is written inside data, apart from the frame's number 0 after it.
  // Passing 0 also shows that zero counts as a number and isn't dropped as absent.
  core::Event e{.id = "e1", .seq = 4, .occurred_at = 1, .received_at = 2, .kind = core::kind::Follow{}};
  auto text = *build_event_record_frame(0, e);
  EXPECT_TRUE(text.starts_with(R"({"data":{"channel":null,"id":"e1",)")) << text;
  EXPECT_NE(text.find(R"("seq":4,"source_id":null)"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(R"(},"seq":0,"type":"event","v":1})")) << text;
  EXPECT_EQ(text.find("\"raw\""), std::string::npos);
  // The closing brace in the pattern ties the search to the frame's number, because the event's
  // own "seq" is still in the text.
  EXPECT_EQ(build_event_record_frame(std::nullopt, e)->find("},\"seq\""), std::string::npos);
}

TEST(TypedFrames, AlertFrameCarriesTargetAndNumber) {
  auto f = build_seq_frame(overlay_target::AlertWidgets{}, 12, small_alert());
  // The number is held beside the text as well as in it, and the two must agree.
  EXPECT_EQ(f.seq, 12u);
  EXPECT_EQ(f.target, OverlayTarget(overlay_target::AlertWidgets{}));
  EXPECT_EQ(*f.frame, R"({"data":)" + alert_text() + R"(,"seq":12,"type":"alert","v":1})");
}

}  // namespace
}  // namespace corvalith::engine
