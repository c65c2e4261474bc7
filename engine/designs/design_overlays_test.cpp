/*
 * Applies one scene to new, existing and unknown overlays on a test engine. The same design is
 * used unbranded and then branded, so the widget count shows whether the mark was kept.
 */
#include "engine/designs/design_overlays.hpp"

#include <gtest/gtest.h>

#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class DesignOverlaysTest : public testing::EngineTest {};

// Of the two widgets the first alone is a brand mark, being a Layer of type "brand": an unbranded
// design should leave 1 widget, a branded one 2.
core::Scene scene_with_mark() {
  core::Scene s{"brb", "Be Right Back", 1280, 720, {}, {}};
  s.layers.push_back(core::new_widget("mark", core::WidgetKind::Layer, 0, 0, 100, 40, json::Value{{"type", "brand"}}));
  s.layers.push_back(core::new_widget("chat", core::WidgetKind::Chat, 0, 100, 400, 300, json::Value::object()));
  return s;
}

TEST_F(DesignOverlaysTest, AnOverlayFromADesignSceneFollowsItUnderANameOfItsOwn) {
  core::Design design;
  design.id = "d1";
  design.name = "Neon";
  const auto scene = scene_with_mark();
  auto first = run(apply_design_to_overlay(*engine_, std::nullopt, "BRB (Neon)", design, scene));
  ASSERT_TRUE(first.has_value());
  // This name differs from the first in case alone, which still counts as a clash.
  auto second = run(apply_design_to_overlay(*engine_, std::nullopt, "brb (neon)", design, scene));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->overlay.name, "brb (neon) 2");
  EXPECT_EQ(first->overlay.width, 1280);
  ASSERT_EQ(first->overlay.widgets.size(), 1u);  // an unbranded design puts no mark on it
  EXPECT_EQ(first->overlay.widgets[0].id, "chat");
  EXPECT_EQ(first->overlay.design, (core::DesignRef{"d1", "brb", false, true}));
  // The address contains the token, so the equal tokens checked further down mean the page address
  // is unchanged.
  EXPECT_NE(first->url.find(first->overlay.token), std::string::npos);

  design.branded = true;
  auto again = run(apply_design_to_overlay(*engine_, first->overlay.id, "ignored", design, scene));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->overlay.name, "BRB (Neon)");  // an existing overlay keeps its name and address
  EXPECT_EQ(again->overlay.token, first->overlay.token);
  EXPECT_EQ(again->overlay.widgets.size(), 2u);

  // An id that isn't stored must fail, not create an overlay under the name given.
  auto missing = run(apply_design_to_overlay(*engine_, std::string("nope"), "x", design, scene));
  EXPECT_FALSE(missing.has_value());
}

}  // namespace
}  // namespace corvalith::engine
