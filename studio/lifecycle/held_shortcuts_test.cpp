/*
 * Tests both halves of letting shortcuts go at a change of collection: the holds taken out of the
 * shortcut state, then the push keys released on a stage. The first half is checked through the
 * state's own members, the second through the mute flags in the document read back from the stage.
 */
#include "studio/lifecycle/held_shortcuts.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "studio/document/document_reading.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(HeldShortcuts, WithoutAStateNothingHappens) { EXPECT_TRUE(take_held_shortcuts(nullptr).empty()); }

TEST(HeldShortcuts, EveryHoldEndsAndOnlyPushKeysGoToTheSwitch) {
  StudioShortcutState s;
  s.stamp_counter = 41;
  s.held["push_to_talk:Mic"] = {"F13", "Ctrl+F13"};
  s.held["push_to_mute:Desk"] = {"F14"};
  // The colon decides: this id counts as a push key without a name or any keys, while the one on
  // the next line doesn't.
  s.held["push_to_talk:"] = {};
  s.held["push_to_talk"] = {"F15"};
  s.held["scene:Main"] = {"F1"};
  s.force_released.emplace("scene:Main", "F1");  // already there: kept once

  auto ids = take_held_shortcuts(&s);
  // Sorted because the ids are returned in no promised order.
  std::ranges::sort(ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"push_to_mute:Desk", "push_to_talk:", "push_to_talk:Mic"}));
  EXPECT_TRUE(s.held.empty());
  EXPECT_EQ(s.force_released, (std::set<std::pair<std::string, std::string>>{{"push_to_mute:Desk", "F14"},
                                                                           {"push_to_talk", "F15"},
                                                                           {"push_to_talk:Mic", "Ctrl+F13"},
                                                                           {"push_to_talk:Mic", "F13"},
                                                                           {"scene:Main", "F1"}}));
  // One call moves the stamp by one, from 41 to 42, however many holds it ends.
  EXPECT_EQ(s.published->load(), 42U);

  // Nothing held: still a new stamp, so older shortcut commands are stale.
  EXPECT_TRUE(take_held_shortcuts(&s).empty());
  EXPECT_EQ(s.stamp_counter, 43U);
  EXPECT_EQ(s.published->load(), 43U);
  EXPECT_EQ(s.force_released.size(), 5U);
}

// A source that uses the key's mode keeps its mute; one that doesn't is left as the key leaves it.
TEST(HeldShortcuts, HeldPushKeysAreLetGoBeforeTheCollectionIsSaved) {
  auto stage = testing::stage_of(R"({"sources":[
      {"id":"pulse_input_capture","name":"Mic","muted":true,"push-to-talk":true},
      {"id":"pulse_input_capture","name":"Cam","muted":false},
      {"id":"pulse_output_capture","name":"Desk","muted":true,"push-to-mute":"true"}]})");
  // The last three ids name no source or are no push key, and must change nothing.
  release_held_push_keys(*stage, {"push_to_talk:Mic", "push_to_talk:Cam", "push_to_mute:Desk", "push_to_talk:Nope",
                                  "push_to_talk:", "scene:Mic"});
  const auto doc = testing::document_of(*stage);
  const auto muted = [&](std::size_t i) { return (*member(doc, "sources"))[i]["muted"]; };
  // Mic has the mode on and stays muted; Cam lacks it and is muted; Desk has the text "true"
  // rather than a boolean and ends up sounding.
  EXPECT_EQ(muted(0), true);
  EXPECT_EQ(muted(1), true);
  EXPECT_EQ(muted(2), false);
}

}  // namespace
}  // namespace corvalith::studio
