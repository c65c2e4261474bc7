/*
 * Checks the graph walks on small hand-built scene graphs: which items count, where the depth
 * limit falls, and what happens to the caller's set, path and markers. The helpers build items and
 * chains of nested scenes, and the limit is tested from both sides by chains one level apart.
 */
#include "ziroraraz/graph/nested_scene_walks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::ziroraraz {
namespace {

// Leaves item.scene unset, which is what makes the walks treat the item as a source.
GraphItem source_item(ItemId id, SourceId source, bool visible = true, ShowOn show = ShowOn::Both) {
  GraphItem item;
  item.id = id;
  item.source = source;
  item.visible = visible;
  item.show = show;
  return item;
}

GraphItem scene_item(ItemId id, std::string scene, bool visible = true) {
  GraphItem item;
  item.id = id;
  item.scene = std::move(scene);
  item.visible = visible;
  return item;
}

// Scenes "s0" .. "s<levels>", each holding the next; the last holds `last`.
EngineGraph chain(std::uint32_t levels, GraphItem last) {
  // chain(2, x) gives s0 holding s1, s1 holding s2, and s2 holding x. The linking items are
  // numbered from 100 to keep clear of the id 1 the tests give the last item.
  EngineGraph g;
  for (std::uint32_t i = 0; i < levels; ++i)
    g.scenes.push_back({"s" + std::to_string(i), {scene_item(100 + i, "s" + std::to_string(i + 1))}});
  g.scenes.push_back({"s" + std::to_string(levels), {std::move(last)}});
  return g;
}

TEST(NestedSceneWalks, SourcesAreTheVisibleOnesDownToEightLevels) {
  EngineGraph g;
  g.scenes.push_back({"A", {source_item(1, 10), source_item(2, 11, false), scene_item(3, "B")}});
  g.scenes.push_back({"B", {source_item(4, 20)}});
  g.scenes.push_back({"Hidden", {source_item(5, 30), scene_item(6, "B", false)}});
  // The 99 put in beforehand must survive, as the walk adds to the set and doesn't clear it.
  std::set<SourceId> found{99};
  scene_sources(g, "A", 0, found);
  EXPECT_EQ(found, (std::set<SourceId>{10, 20, 99}));
  found.clear();
  scene_sources(g, "Hidden", 0, found);
  // An unknown scene adds nothing, so only 30 remains; source 20 sits behind the hidden item for
  // B.
  scene_sources(g, "nowhere", 0, found);
  EXPECT_EQ(found, (std::set<SourceId>{30}));

  // s0 is read at depth 0, so s8 at depth 8 is still read, while s9 would need depth 9.
  for (const auto& [levels, reached] : {std::pair{8U, true}, std::pair{9U, false}}) {
    std::set<SourceId> deep;
    scene_sources(chain(levels, source_item(1, 7)), "s0", 0, deep);
    EXPECT_EQ(deep.contains(7), reached) << levels;
  }
}

TEST(NestedSceneWalks, ASceneHoldingItselfIsCut) {
  EngineGraph g;
  g.scenes.push_back({"Loop", {source_item(1, 5), scene_item(2, "Loop")}});
  std::set<SourceId> found;
  scene_sources(g, "Loop", 0, found);
  EXPECT_EQ(found, (std::set<SourceId>{5}));
  std::vector<const GraphItem*> path;
  // No item has id 77, so each step pushed on the way down must be popped again.
  EXPECT_EQ(find_item_path(g, "Loop", 77, 0, path), nullptr);
  EXPECT_TRUE(path.empty());
  std::array<bool, 2> markers{};
  scene_show_markers(g, "Loop", 0, markers);
  EXPECT_EQ(markers, (std::array<bool, 2>{false, false}));
}

TEST(NestedSceneWalks, ItemPathsGoThroughHiddenScenesToHiddenItems) {
  EngineGraph g;
  g.scenes.push_back({"A", {source_item(1, 10), scene_item(2, "B", false), scene_item(3, "C")}});
  g.scenes.push_back({"B", {scene_item(4, "C")}});
  g.scenes.push_back({"C", {source_item(5, 30, false)}});
  std::vector<const GraphItem*> path;
  // A scene's own items are compared before any nested scene is entered: A has no 5, so the search
  // goes through item 2 into B, then through item 4 into C.
  const auto* item = find_item_path(g, "A", 5, 0, path);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->source, 30U);
  // B comes first in A, so the path runs through it.
  ASSERT_EQ(path.size(), 2U);
  EXPECT_EQ(path[0]->id, 2);
  EXPECT_EQ(path[1]->id, 4);

  path.clear();
  // An item found in the starting scene needs no steps, and the path doesn't include the item
  // itself.
  EXPECT_EQ(find_item_path(g, "A", 1, 0, path)->source, 10U);
  EXPECT_TRUE(path.empty());

  const auto deep = chain(9, source_item(1, 7));
  // From s1 the item in s9 is 8 levels down and is found; from s0 it is 9 down and is not.
  EXPECT_NE(find_item_path(deep, "s1", 1, 0, path), nullptr);
  // The successful search left its 8 steps in the path, which would spoil the empty check below.
  path.clear();
  EXPECT_EQ(find_item_path(deep, "s0", 1, 0, path), nullptr);
  EXPECT_TRUE(path.empty());
}

TEST(NestedSceneWalks, ShowMarkersComeFromVisibleNestedItems) {
  struct Case {
    bool middle_visible;
    ShowOn show;
    std::array<bool, 2> expected;
  };
  // The third case hides the item for C inside B, so the stream-only item in C must not count.
  for (const Case c : {Case{true, ShowOn::StreamOnly, {true, false}}, Case{true, ShowOn::RecordingOnly, {false, true}},
                       Case{false, ShowOn::StreamOnly, {false, false}}, Case{true, ShowOn::Both, {false, false}}}) {
    EngineGraph g;
    g.scenes.push_back({"A", {scene_item(1, "B")}});
    g.scenes.push_back({"B", {scene_item(2, "C", c.middle_visible)}});
    g.scenes.push_back({"C", {source_item(3, 30, true, c.show)}});
    std::array<bool, 2> markers{};
    scene_show_markers(g, "A", 0, markers);
    EXPECT_EQ(markers, c.expected);
  }
  // A nested-scene item's own marker counts at the depth limit, its content doesn't.
  auto g = chain(9, source_item(1, 7, true, ShowOn::RecordingOnly));
  // s8 is read at depth 8, so its item sets markers[0]; s9 is not entered, so the recording-only
  // source leaves markers[1] false.
  g.scenes[8].items[0].show = ShowOn::StreamOnly;
  std::array<bool, 2> markers{};
  scene_show_markers(g, "s0", 0, markers);
  EXPECT_EQ(markers, (std::array<bool, 2>{true, false}));
  // They are never cleared.
  markers = {true, true};
  scene_show_markers(g, "nowhere", 0, markers);
  EXPECT_EQ(markers, (std::array<bool, 2>{true, true}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
