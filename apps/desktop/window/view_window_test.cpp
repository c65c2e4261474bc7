#include "apps/desktop/window/view_window.hpp"

#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

TEST(ViewCursor, EachCssFamilyGivesItsOnePointer) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"grab", "move"},          {"all-scroll", "move"},        {"text", "text"},
      {"pointer", "pointer"},    {"no-drop", "not-allowed"},    {"crosshair", "crosshair"},
      {"row-resize", "ns-resize"}, {"w-resize", "ew-resize"},   {"se-resize", "nwse-resize"},
      {"sw-resize", "nesw-resize"}, {"zoom-in", "default"},     {"", "default"},
  };
  for (const auto& [css, shown] : cases) EXPECT_EQ(view_cursor_name(css), shown) << css;
}

}  // namespace
}  // namespace corvalith::desktop
