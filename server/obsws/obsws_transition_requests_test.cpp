/*
 * Checks the transition requests from both ends: the JSON the client gets back and the exact
 * commands the Studio receives. The parser of the state document is tested alone with plain
 * values, the rest through a fake Studio whose state, answers and failures each test sets before
 * asking. Commands pile up in the fake until `sent` collects them, so a test has to collect after
 * each request it wants to judge by itself.
 */
#include "server/obsws/obsws_transition_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_request_testing.hpp"

namespace corvalith::server {
namespace {

using testing::parse;
namespace cmd = studio::command;

TEST(ObswsTransitionState, TheCurrentTransitionFallsBackToAFadeOf300Ms) {
  struct Case { std::string_view state; CurrentTransition want; };
  // The rows pair a usable half with an unusable one, so a fallback that replaced both halves at
  // once would show. The two large numbers sit on either side of the 32-bit limit.
  const Case cases[] = {
      {"{}", {"fade_transition", 300}},
      {R"({"transition":"cut"})", {"fade_transition", 300}},
      {R"({"transition":{"kind":"cut_transition","ms":0}})", {"cut_transition", 0}},
      {R"({"transition":{"kind":"","ms":4294967295}})", {"", 4294967295U}},
      {R"({"transition":{"kind":7,"ms":4294967296}})", {"fade_transition", 300}},
      {R"({"transition":{"kind":"swipe_transition","ms":-1}})", {"swipe_transition", 300}},
      {R"({"transition":{"kind":"swipe_transition","ms":12.5}})", {"swipe_transition", 300}},
  };
  for (const auto& c : cases) EXPECT_EQ(current_transition(parse(c.state)), c.want) << c.state;
}

class ObswsTransitions : public testing::ObswsRequestTest {
 protected:
  // Writes each recorded command as a short line, so a test can compare order, count and contents
  // in one go. Calling it also empties the record.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    // The exchange takes the list and leaves an empty one behind, so the next call reports only
    // what was sent since this one.
    for (const auto& c : std::exchange(studio_->sent, {})) {
      if (const auto* t = std::get_if<cmd::SetCurrentTransition>(&c)) {
        out.push_back("use " + t->kind + " " + std::to_string(t->duration_ms));
      } else if (const auto* s = std::get_if<cmd::SetTransitionKindSettings>(&c)) {
        out.push_back("settings " + s->kind + " " + json::value_to_text(s->settings));
      } else if (const auto* b = std::get_if<cmd::SetTBar>(&c)) {
        // The position is printed with six decimals, hence "tbar 0.500000" for 0.5. The suffix
        // appears only when the bar is released.
        out.push_back("tbar " + std::to_string(b->position) + (b->release ? " let go" : ""));
      } else if (const auto* m = std::get_if<cmd::StudioModeTransition>(&c)) {
        out.push_back(m->transition ? "take with its own" : "take");
      } else if (const auto* k = std::get_if<cmd::TransitionKindSettings>(&c)) {
        out.push_back("read " + k->kind);
      } else {
        // Keeps a command of an unexpected type visible: it adds a line and breaks the comparison
        // where skipping it would hide it.
        out.push_back("other");
      }
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(ObswsTransitions, TheCurrentTransitionIsReportedUnderItsKind) {
  studio_->answers[studio_->index_of<cmd::TransitionKindSettings>()] = parse(R"({"color":"#000"})");
  // No transition has been set on the fake yet, so its starting state has to read as a fade of 300
  // ms. The name repeats the kind, and the uuid is computed by the same function the handler
  // calls.
  EXPECT_EQ(ask("GetCurrentSceneTransition"),
            parse(R"({"code":100,"data":{"transitionConfigurable":true,"transitionDuration":300,)"
                  R"("transitionKind":"fade_transition","transitionName":"fade_transition",)"
                  R"("transitionSettings":{"color":"#000"},"transitionUuid":")" +
                  engine::uuid_from_name("fade_transition") + R"("}})"));
  studio_->transition = parse(R"({"kind":"cut_transition","ms":0})");
  // The colour answer from above is still stored, so the empty settings below also show that the
  // failure takes its place.
  studio_->failures[studio_->index_of<cmd::TransitionKindSettings>()] = "no settings for that";
  const auto cut = ask("GetCurrentSceneTransition")["data"];
  EXPECT_EQ(cut["transitionConfigurable"], false);
  EXPECT_EQ(cut["transitionDuration"], 0);
  EXPECT_EQ(cut["transitionSettings"], json::Value::object());
  // The refused settings read is recorded like the successful one, while reading the state leaves
  // no line. The extra parentheses keep the comma in the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(sent(), (Lines{"read fade_transition", "read cut_transition"}));
  const auto kinds = ask("GetTransitionKindList")["data"]["transitionKinds"];
  // Stops the test on a wrong count, before the fixed indexes below are used.
  ASSERT_EQ(kinds.size(), 8U);
  EXPECT_EQ(kinds[0], "fade_transition");
  EXPECT_EQ(kinds[7], "corvalith_move");
}

TEST_F(ObswsTransitions, ChangesKeepTheOtherHalfOfTheCurrentTransition) {
  // Both halves differ from the fallback fade of 300 ms, so a swipe or a 700 in a sent command can
  // only come from this state.
  studio_->transition = parse(R"({"kind":"swipe_transition","ms":700})");
  struct Case { std::string_view type, data, want; Lines sent; };
  const std::string_view ok = R"({"code":100})";
  // Refused rows expect an empty list: an invalid request must not reach the Studio as a command.
  // The fake records commands without applying them, so the state stays a swipe of 700 ms and no
  // row depends on the one before. The limits are tried on both sides, with 20000 accepted and
  // 20000.5 refused. The take gets 506 here because no preview scene is set yet.
  const Case cases[] = {
      {"SetCurrentSceneTransition", R"({"transitionKind":"cut_transition"})", ok, {"use cut_transition 700"}},
      {"SetCurrentSceneTransition", R"({"transitionName":"wipe_transition","transitionKind":"cut_transition"})", ok, {"use wipe_transition 700"}},
      {"SetCurrentSceneTransition", R"({"transitionName":null,"transitionKind":"cut_transition"})",
       R"({"code":300,"comment":"Your request needs `transitionName`."})", {}},
      {"SetCurrentSceneTransition", "{}", R"({"code":300,"comment":"Your request needs `transitionName`."})", {}},
      {"SetCurrentSceneTransitionDuration", R"({"transitionDuration":0})", ok, {"use swipe_transition 0"}},
      {"SetCurrentSceneTransitionDuration", R"({"transitionDuration":20000})", ok, {"use swipe_transition 20000"}},
      {"SetCurrentSceneTransitionDuration", R"({"transitionDuration":250.5})", ok, {"use swipe_transition 251"}},
      {"SetCurrentSceneTransitionDuration", R"({"transitionDuration":20000.5})",
       R"({"code":402,"comment":"`transitionDuration` must be from 0 to 20000 ms."})", {}},
      {"SetCurrentSceneTransitionDuration", R"({"transitionDuration":-1})",
       R"({"code":402,"comment":"`transitionDuration` must be from 0 to 20000 ms."})", {}},
      {"SetCurrentSceneTransitionDuration", R"({"transitionDuration":"300"})",
       R"({"code":401,"comment":"`transitionDuration` must be a number."})", {}},
      {"SetCurrentSceneTransitionSettings", R"({"transitionSettings":{"direction":"up","overlay":true}})", ok,
       {R"(settings swipe_transition {"direction":"up","overlay":true})"}},
      {"SetCurrentSceneTransitionSettings", R"({"transitionSettings":[1]})",
       R"({"code":401,"comment":"`transitionSettings` must be an object."})", {}},
      {"SetCurrentSceneTransitionSettings", "{}",
       R"({"code":300,"comment":"Your request is missing the `transitionSettings` field."})", {}},
      {"SetTBarPosition", R"({"position":1})", ok, {"tbar 1.000000"}},
      {"SetTBarPosition", R"({"position":0.5,"release":"yes"})", ok, {"tbar 0.500000"}},
      {"SetTBarPosition", R"({"position":0.75,"release":true})", ok, {"tbar 0.750000 let go"}},
      {"SetTBarPosition", R"({"position":1.0001})", R"({"code":402,"comment":"`position` must be between 0.0 and 1.0."})", {}},
      {"TriggerStudioModeTransition", "{}", R"({"code":506,"comment":"Studio mode is not active."})", {}},
      {"GetSceneTransitionList", "{}", R"({"code":204,"comment":"Unknown request type."})", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ask(c.type, c.data), parse(c.want)) << c.type << " " << c.data;
    // Collected in every round, even when nothing is expected; leftovers would otherwise count
    // against the next row.
    EXPECT_EQ(sent(), c.sent) << c.type << " " << c.data;
  }
  // A preview scene is all it takes to turn the 506 from the table into a successful take.
  studio_->preview = "Live";
  EXPECT_EQ(ask("TriggerStudioModeTransition"), parse(ok));
  EXPECT_EQ(sent(), Lines{"take"});
}

}  // namespace
}  // namespace corvalith::server
