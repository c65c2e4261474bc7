/*
 * Checks that the sync payload ignores the edit time but still follows a real change.
 */
#include "core/design/design_sync.hpp"

#include <gtest/gtest.h>

#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(DesignSync, DesignsThatDifferOnlyInTheirEditTimeGiveOnePayload) {
  Design a;
  a.id = "d1";
  a.name = "Cozy";
  a.content = Scene{.key = "s", .name = "Start", .width = 1920, .height = 1080};
  a.updated_at = 100;
  Design b = a;
  b.updated_at = 200;
  const json::Value pa = design_sync_value(a);
  EXPECT_EQ(pa, design_sync_value(b));
  EXPECT_EQ(pa.at("updated_at"), 0);
  EXPECT_EQ(pa.at("id"), "d1");
  // The counterpart: a changed name must change the payload, or the edit would go unnoticed.
  b.name = "Bold";
  EXPECT_NE(pa, design_sync_value(b));
}

}  // namespace
}  // namespace corvalith::core
