/*
 * Checks the label size limits as plain arithmetic, then runs a small engine to check what
 * set_view_labels leaves in the shared state: labels kept in order, cleared by an empty list,
 * dropped for an unknown view.
 */
#include "ziroraraz/engine/frame/view_labels.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

TEST(ViewLabels, SizesFollowTheLabelledHeightWithinTheirLimits) {
  struct Case {
    float size;
    float font;
    std::uint32_t outline;
  };
  // At 100 the raw 7 and 1.5 are raised to 12 and 2; at 1000 the raw 70 and 15 are cut to 48 and
  // 10; 400 falls between the limits.
  for (const Case c : {Case{100, 12, 2}, Case{1000, 48, 10}, Case{400, 28, 6}, Case{0, 12, 2}}) {
    EXPECT_FLOAT_EQ(view_label_font_size(c.size), c.font) << c.size;
    EXPECT_EQ(view_label_outline_width(c.size), c.outline) << c.size;
  }
}

TEST(ViewLabels, TextsAreDrawnOnceAndKeptWithTheViewAnEmptyListRemovesThem) {
  EngineServices services;
  services.start_watchdog = false;
  auto started = testing::start_small_engine(std::move(services));
  ASSERT_TRUE(started);
  auto& engine = *started;
  constexpr ViewKey kView = 900;
  {
    std::lock_guard guard(engine.shared()->lock);
    // The view is put in by hand, because set_view_labels ignores a key it can't find.
    engine.shared()->state.views[kView] = ViewState{};
  }
  const auto labels_of = [&](ViewKey key) {
    std::lock_guard guard(engine.shared()->lock);
    // The subscript would create a missing view, so the last check uses contains instead.
    return engine.shared()->state.views[key].labels;
  };

  ViewLabel named;
  named.text = "Main";
  named.size = 400;
  ViewLabel blank;
  blank.size = 100;
  const ViewLabelValues values{{{1.0F, 2.0F}, {3.0F, 4.0F}}};
  engine.set_view_labels(kView, {named, blank}, values);
  auto kept = labels_of(kView);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->labels.size(), 2U);
  EXPECT_EQ(kept->values, values);
  const auto& first = kept->labels[0];
  EXPECT_EQ(first.label.text, "Main");
  EXPECT_FLOAT_EQ(first.font_size, 28);
  EXPECT_EQ(first.outline_width, 6U);
  EXPECT_EQ(first.background, kViewLabelBackground);
  ASSERT_TRUE(first.picture);
  EXPECT_GT(first.picture->width, first.picture->height) << "a word is wider than tall";
  EXPECT_GE(first.picture->height, 28U);
  EXPECT_FALSE(kept->labels[1].picture) << "a label without text has no picture";

  engine.set_view_labels(kView, {}, values);
  EXPECT_FALSE(labels_of(kView));

  engine.set_view_labels(kView + 1, {named}, values);  // no such view: dropped
  // Declared after the engine, so the lock is released before the engine's shutdown needs it.
  std::lock_guard guard(engine.shared()->lock);
  EXPECT_FALSE(engine.shared()->state.views.contains(kView + 1));
}

}  // namespace
}  // namespace corvalith::ziroraraz
