/*
 * Takes edits through the undo history in its two steps: the pending entry is made from the
 * document before the command, then pushed with the document after it. The checks look at the
 * labels, at how steps fold together and at which old entries drop out. Times are offsets from one
 * starting point, so the merge windows are tested without waiting.
 */
#include "studio/lifecycle/undo_history.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

// The items tie the ids that commands use to the names that labels show: id 2 is Cam, so moving
// item 2 reads "Move Cam".
constexpr std::string_view kDoc = R"({"sources":[
  {"id":"scene","name":"Main","settings":{"items":[{"name":"Mic","id":1},{"name":"Cam","id":2}]}},
  {"id":"wasapi_input_capture","name":"Mic","settings":{}},{"id":"dshow_input","name":"Cam","settings":{}}]})";

// Equal numbers give equal documents, so a test can put the document back where it was by using an
// earlier number again.
json::Value doc_with(int n) {
  auto d = testing::parse(kDoc);
  d["n"] = n;
  return d;
}

// One command run through the history as the edit task does it, at `now`.
void record(UndoHistory& h, const StudioCommand& c, int before, int after, HistoryClock::time_point now) {
  auto pending = history_entry_label(h, doc_with(before), c, now);
  // A failure here leaves only this helper; the calling test goes on and checks a history that
  // lacks the entry.
  ASSERT_TRUE(pending);
  push_history_entry(h, doc_with(after), std::move(*pending), true, now);
}

command::SetSourceAudio volume(float db) {
  command::SetSourceAudio c{"Mic"};
  c.patch.volume_db = db;
  return c;
}

TEST(UndoHistory, SliderStepsFoldIntoOneEntryWithinThreeSeconds) {
  UndoHistory h;
  const auto t0 = HistoryClock::now();
  record(h, volume(-3), 0, 1, t0);
  record(h, volume(-6), 1, 2, t0 + 2s);
  record(h, volume(-9), 2, 3, t0 + 4s);  // 2 s after the last step: still one entry
  ASSERT_EQ(h.undo.size(), 1U);
  EXPECT_EQ(h.undo[0].label, "Change volume of Mic");
  // The folded entry keeps the first step's "before" and the last step's "after", so undoing it
  // goes back over all three steps.
  EXPECT_EQ(*h.undo[0].before.document, doc_with(0));
  EXPECT_EQ(*h.undo[0].after.document, doc_with(3));
  // The gap since the step at 4 s is exactly 3 s, which is already outside the window.
  record(h, volume(-12), 3, 4, t0 + 7s);  // 3 s later: a new entry
  command::SetSourceAudio mute{"Mic"};
  mute.patch.muted = true;
  // Same source and same instant as the volume step, yet an entry of its own, because a mute has
  // no key to merge on.
  record(h, mute, 4, 5, t0 + 7s);
  ASSERT_EQ(h.undo.size(), 3U);
  EXPECT_EQ(h.undo[2].label, "Mute Mic");
  EXPECT_FALSE(h.undo[2].key);
}

TEST(UndoHistory, ABoxDragStaysOpenUntilItEndsAndCancelsOutWhenItEndsWhereItBegan) {
  UndoHistory h;
  const auto t0 = HistoryClock::now();
  record(h, command::SetItemBox{"Main", 2, 1, 1, 10, 10, false}, 0, 1, t0);
  record(h, command::SetItemBox{"Main", 2, 2, 2, 10, 10, false}, 1, 2, t0 + 20s);  // paused, still open
  ASSERT_EQ(h.undo.size(), 1U);
  EXPECT_EQ(h.undo[0].label, "Move Cam");
  EXPECT_TRUE(h.undo[0].open);
  // The document after this step equals the open entry's "before", so the merged entry would
  // change nothing and is dropped.
  record(h, command::SetItemBox{"Main", 2, 0, 0, 10, 10, true}, 2, 0, t0 + 21s);  // back where it began
  EXPECT_TRUE(h.undo.empty());
  // A finished drag takes a new drag of the same item only within a second.
  record(h, command::SetItemBox{"Main", 2, 5, 5, 10, 10, true}, 0, 5, t0 + 30s);
  record(h, command::SetItemBox{"Main", 2, 6, 6, 10, 10, true}, 5, 6, t0 + 32s);
  EXPECT_EQ(h.undo.size(), 2U);
}

TEST(UndoHistory, TheHistoryIsBoundedInEntriesAndInBytes) {
  UndoHistory h;
  const auto t0 = HistoryClock::now();
  // All 101 edits share one time and still stay apart. The last one pushes out the oldest, S0,
  // which leaves S1 in front.
  for (int i = 0; i < 101; ++i) record(h, command::AddScene{"S" + std::to_string(i)}, i, i + 1, t0);
  ASSERT_EQ(h.undo.size(), kUndoEntriesAtMost);
  EXPECT_EQ(h.undo.front().label, "Add scene S1");

  // Entries of 24 MiB each: only two fit in 64 MiB.
  UndoHistory big;
  for (int i = 0; i < 4; ++i) {
    auto before = doc_with(i);
    before["blob"] = std::string(12 * 1024 * 1024, 'x');
    auto pending = history_entry_label(big, before, command::AddScene{"B" + std::to_string(i)}, t0);
    ASSERT_TRUE(pending);
    auto after = before;
    after["n"] = i + 1;
    push_history_entry(big, after, std::move(*pending), true, t0);
  }
  // Two entries come to about 48 MiB and a third would make 72, so B0 and B1 are gone and B2 is
  // the oldest left.
  ASSERT_EQ(big.undo.size(), 2U);
  EXPECT_EQ(big.undo.front().label, "Add scene B2");
  std::uint64_t sum = 0;
  for (const auto& e : big.undo) sum += e.size;
  EXPECT_LE(sum, kUndoBytesAtMost);
}

TEST(UndoHistory, LabelsNameWhatTheEditTouches) {
  const UndoHistory h;
  const auto doc = doc_with(0);
  struct Case {
    StudioCommand command;
    std::string_view label;  // empty: not recorded
  };
  // Id 3 is not in the document: with several boxes the label counts them and needs no names.
  command::SetItemBoxes three{"Main", {{1}, {2}, {3}}, 0, true};
  command::SetItemBoxes one{"Main", {{2}}, 0, true};
  command::SetSourceAudio vertical{"Mic"};
  vertical.patch.volume_db = 1;
  vertical.patch.picture = PictureChoice::Vertical;
  // Nothing is recorded for an item the scene lacks, for a rename to the same name or for a switch
  // of scene.
  const Case cases[] = {
      {command::EditSceneItem{"Main", 1, ItemAction::RotateCw}, "Turn Mic"},
      {command::EditSceneItem{"Main", 9, ItemAction::Hide}, ""},
      {three, "Move 3 sources"},
      {one, "Move Cam"},
      {vertical, "Change volume of Mic (vertical)"},
      {command::RenameSource{"Mic", "Mic"}, ""},
      {command::SwitchScene{"Main"}, ""},
  };
  for (const auto& c : cases) {
    auto pending = history_entry_label(h, doc, c.command);
    if (c.label.empty()) {
      EXPECT_FALSE(pending) << c.command.index();
    } else {
      ASSERT_TRUE(pending) << c.command.index();
      EXPECT_EQ(pending->label, c.label);
    }
  }
}

}  // namespace
}  // namespace corvalith::studio
