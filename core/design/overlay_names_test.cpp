/*
 * Runs unique_overlay_name over a table of taken names, a wanted name and the expected answer.
 */
#include "core/design/overlay_names.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(OverlayNames, ANameNoOtherOverlayHasLetterCaseAside) {
  const std::string sixty(60, 'a');
  struct Case {
    std::vector<std::string> taken;
    std::string wanted;
    std::string want;
  };
  // Sixty characters plus " 2" would make 62, so the name loses two; the accented pair shows that
  // case is ignored beyond ASCII.
  const Case cases[] = {
      {{}, "  Starting Soon (Neon) ", "Starting Soon (Neon)"},
      {{}, "   ", "Overlay"},
      {{"starting soon (neon)"}, "Starting Soon (Neon)", "Starting Soon (Neon) 2"},
      {{"Overlay", "overlay 2"}, "", "Overlay 3"},
      {{sixty}, sixty, std::string(58, 'a') + " 2"},
      {{"\u00c9t\u00e9"}, "\u00e9T\u00c9", "\u00e9T\u00c9 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(unique_overlay_name(c.taken, c.wanted), c.want) << c.wanted;
}

}  // namespace
}  // namespace corvalith::core
