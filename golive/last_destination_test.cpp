/*
 * Checks a table of list changes against one fixed set of failed destinations. Every row names the
 * list before and after, the canvas asked about and whether it is live, so a rule is tested by
 * changing one of these while the others stay.
 */
#include "golive/last_destination.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

DestinationConfig dest(std::string id, bool enabled, DestinationCanvas canvas) {
  return DestinationConfig{.id = std::move(id), .kind = DestinationKind::Custom, .enabled = enabled, .canvas = canvas};
}

TEST(LastDestination, OnlyLosingTheLastWorkingDestinationOfALivePictureCounts) {
  constexpr auto kMain = DestinationCanvas::Main;
  constexpr auto kVertical = DestinationCanvas::Vertical;
  const std::vector<DestinationConfig> now{dest("m", true, kMain), dest("f", true, kMain),
                                           dest("v", true, kVertical)};
  // "f" stays enabled in each list below but has failed, so "m" is the only working destination of
  // the main canvas.
  const std::set<std::string> failed{"f"};
  const std::vector<DestinationConfig> v_off{dest("m", true, kMain), dest("f", true, kMain),
                                             dest("v", false, kVertical)};
  // As the new list it loses the main canvas's last working destination; as the current list it
  // shows a canvas that had none to lose.
  const std::vector<DestinationConfig> m_off{dest("m", false, kMain), dest("f", true, kMain),
                                             dest("v", true, kVertical)};
  struct Case {
    const char* name;
    std::vector<DestinationConfig> current;
    std::vector<DestinationConfig> next;
    DestinationCanvas canvas;
    bool live;
    bool want;
  };
  const Case cases[] = {
      {"the live vertical picture's only destination switched off", now, v_off, kVertical, true, true},
      {"the same while the vertical picture isn't live", now, v_off, kVertical, false, false},
      {"the main picture keeps only a failed destination", now, m_off, kMain, true, true},
      {"the main picture is untouched by the vertical change", now, v_off, kMain, true, false},
      {"nothing working was there to lose", m_off, {}, kMain, true, false},
      {"a destination that hasn't failed is kept", now, now, kMain, true, false},
      {"the new list has none on the picture", now, {}, kVertical, true, true},
  };
  // The row's name goes with a failure, since the line number is the same for all.
  for (const auto& c : cases) {
    EXPECT_EQ(leaves_canvas_without_destination(c.current, failed, c.next, c.canvas, c.live), c.want) << c.name;
  }
}

}  // namespace
}  // namespace corvalith::golive
