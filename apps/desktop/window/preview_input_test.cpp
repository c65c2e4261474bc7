/*
 * Pins the exact text of the script made from a pointer report, member order and number format
 * included, and what an infinite coordinate becomes in it.
 */
#include "apps/desktop/window/preview_input.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvalith::desktop {
namespace {

TEST(PreviewInput, TheScriptCallsThePageFunctionBehindItsGuardWithTheMembersInOrder) {
  ViewInput down{.kind = "down", .button = 0, .buttons = 1, .x = 40.5, .y = 12, .shift = true};
  EXPECT_EQ(preview_input_script(down),
            "window.__corvalithPreviewInput && window.__corvalithPreviewInput("
            R"({"kind":"down","button":0,"buttons":1,"x":40.5,"y":12.0,"dx":0.0,"dy":0.0,)"
            R"("shift":true,"ctrl":false,"alt":false}))");
}

TEST(PreviewInput, ANumberThatIsNotFiniteIsWrittenAsNull) {
  // JSON has no infinity, so x turns into null and the object stays readable; dy beside it is
  // finite and keeps its value.
  ViewInput wheel{.kind = "wheel", .x = std::numeric_limits<double>::infinity(), .dy = -100};
  const auto script = preview_input_script(wheel);
  EXPECT_NE(script.find(R"("x":null,)"), std::string::npos) << script;
  EXPECT_NE(script.find(R"("dy":-100.0,)"), std::string::npos) << script;
}

}  // namespace
}  // namespace corvalith::desktop
