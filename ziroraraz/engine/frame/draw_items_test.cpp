// What a canvas shows at a moment: the draw item builder and the layout with a
// transition mid-way, the Move morph, nested scenes and the top layer.
#include "ziroraraz/engine/frame/draw_items.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kT0 = 100 * kNanosPerSecond;

SceneItem source_item(SourceId id, float x = 0) {
  SceneItem i;
  i.source_id = id;
  i.placement.x = x;
  return i;
}

EngineState state_with_sources() {
  EngineState st;
  for (SourceId id : {1, 2, 3}) {
    SourceEntry e;
    e.on_card = true;
    e.picture_width = 10;
    e.picture_height = 10;
    st.sources[id] = e;
  }
  st.sources[4] = SourceEntry{};  // no picture yet
  return st;
}

TEST(CanvasLayout, TransitionsMidWay) {
  auto st = state_with_sources();
  st.scenes["A"] = {source_item(1, 0), source_item(2)};
  st.scenes["B"] = {source_item(1, 100), source_item(3)};
  st.on_air_scene = "B";
  st.transition = RunningTransition{"A", transitions::Fade{}, kT0, 500 * kNanosPerMilli};

  auto fade = layout_canvas(st, 320, 180, std::nullopt, kT0 + 125 * kNanosPerMilli, 0);
  const auto& f = std::get<TransitionFrame>(fade);
  EXPECT_FLOAT_EQ(f.progress, 0.25F);
  EXPECT_EQ(f.scene_a.size(), 2U);
  EXPECT_EQ(f.scene_b.size(), 2U);
  EXPECT_FLOAT_EQ(std::get<TransitionFrame>(layout_canvas(st, 320, 180, std::nullopt, kT0 - 5, 0)).progress, 0.0F);
  // At start + duration the program alone is drawn, even before the frame clears the record.
  EXPECT_TRUE(std::holds_alternative<SingleLayout>(layout_canvas(st, 320, 180, std::nullopt, kT0 + 500 * kNanosPerMilli, 0)));
  // A canvas that names its scene never shows the transition.
  EXPECT_TRUE(std::holds_alternative<SingleLayout>(layout_canvas(st, 320, 180, std::string("A"), kT0, 0)));

  EXPECT_FLOAT_EQ(move_ease(0.25F), 0.0625F);
  EXPECT_FLOAT_EQ(move_ease(0.5F), 0.5F);
  EXPECT_FLOAT_EQ(move_ease(0.75F), 0.9375F);
  st.transition->kind = transitions::Move{};
  const auto moved = std::get<SingleLayout>(layout_canvas(st, 320, 180, std::nullopt, kT0 + 250 * kNanosPerMilli, 0));
  ASSERT_EQ(moved.items.size(), 3U);  // only-old first, then the new scene's
  EXPECT_FLOAT_EQ(moved.items[0].opacity, 0.5F);               // source 2 fading out
  EXPECT_FLOAT_EQ(moved.items[1].placement.x, 50.0F);      // source 1 gliding
  EXPECT_FLOAT_EQ(moved.items[1].opacity, 1.0F);
  EXPECT_FLOAT_EQ(moved.items[2].opacity, 0.5F);               // source 3 fading in
}

TEST(CanvasLayout, TopLayerOverBothPicturesButNotTwice) {
  auto st = state_with_sources();
  st.scenes["A"] = {source_item(1)};
  st.scenes["B"] = {source_item(2)};
  st.scenes["Top"] = {source_item(3)};
  st.on_air_scene = "B";
  st.top_layer_scene = "Top";
  st.transition = RunningTransition{"A", transitions::Fade{}, kT0, kNanosPerSecond};
  const auto layout = layout_canvas(st, 320, 180, std::nullopt, kT0 + 1, 0);
  const auto& f = std::get<TransitionFrame>(layout);
  ASSERT_EQ(f.scene_a.size(), 2U);
  EXPECT_TRUE(std::holds_alternative<NestedScene>(f.scene_a[1].content));
  EXPECT_EQ(f.scene_b.size(), 2U);
  st.transition.reset();
  st.on_air_scene = "Top";
  EXPECT_EQ(std::get<SingleLayout>(layout_canvas(st, 320, 180, std::nullopt, kT0, 0)).items.size(), 1U);
}

TEST(DrawItemBuilder, ContentEffectsAudienceAndAnimation) {
  auto st = state_with_sources();
  EXPECT_FALSE(build_draw_item(st, source_item(4), 0, 0, 320, 180, 0));  // no picture on the card yet
  st.scenes["Loop"] = {};
  SceneItem self;
  self.scene = "Loop";
  st.scenes["Loop"].push_back(self);
  EXPECT_FALSE(build_draw_item(st, self, 0, 8, 320, 180, 0));

  SceneItem stream_only = source_item(1);
  stream_only.audience = kAudienceStream;
  st.scenes["Nested"] = {stream_only};
  SceneItem nested;
  nested.scene = "Nested";
  EXPECT_FALSE(build_draw_item(st, nested, 0, 0, 320, 180, kAudienceRecording));
  ASSERT_TRUE(build_draw_item(st, nested, 0, 0, 320, 180, kAudienceStream));
  st.scenes["Empty"] = {};
  SceneItem empty;
  empty.scene = "Empty";
  const auto e = build_draw_item(st, empty, 0, 0, 320, 180, 0);
  ASSERT_TRUE(e);
  EXPECT_TRUE(std::get<NestedScene>(e->content).items.empty());
  SceneItem group = nested;
  group.group_size = std::make_pair(0U, 50U);
  // Saved without its box, as OBS 29 writes groups: its items still show where they stand.
  const auto unsized = build_draw_item(st, group, 0, 0, 320, 180, kAudienceStream);
  ASSERT_TRUE(unsized);
  EXPECT_EQ(std::get<NestedScene>(unsized->content).items.size(), 1U);

  auto item = source_item(1);
  item.effects = {effects::MaskBlend{0, false, 99}, effects::Scroll{}, effects::Sharpen{0.5F}};
  item.keyframes = {{AnimatedValue::Opacity, {{0, 0.2F}, {1000, 0.4F}}, false},
                    {AnimatedValue::Opacity, {{0, 1.5F}}, false}};
  const auto d = build_draw_item(st, item, 2500, 0, 320, 180, 0);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->effects.size(), 2U);  // the mask's picture isn't there
  EXPECT_EQ(std::get<effects::Scroll>(d->effects[0]).clock_ms, 2500U);
  EXPECT_FLOAT_EQ(d->opacity, 1.0F);
}

TEST(Keyframes, ValuesAndEasings) {
  KeyframeTrack t{AnimatedValue::X, {{100, 0}, {200, 10, Easing::EaseIn}, {300, 20, Easing::Hold}}, false};
  EXPECT_EQ(keyframe_value(t, 50), 0.0F);
  EXPECT_FLOAT_EQ(*keyframe_value(t, 150), 10 * 0.125F);
  EXPECT_EQ(keyframe_value(t, 250), 10.0F);
  EXPECT_EQ(keyframe_value(t, 300), 20.0F);
  t.looped = true;
  EXPECT_EQ(keyframe_value(t, 300 + 50), 0.0F);
  EXPECT_FALSE(keyframe_value(KeyframeTrack{}, 5));
}

}  // namespace
}  // namespace corvalith::ziroraraz
