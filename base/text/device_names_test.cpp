/*
 * Checks the device-name test from both sides: names it must recognise, with extensions and
 * superscript digits, and near misses such as COM10 or clip.con that it must let pass.
 */
#include "base/text/device_names.hpp"

#include <gtest/gtest.h>

namespace corvalith::base {
namespace {

TEST(WindowsDeviceNames, TheStemBeforeTheFirstDotInAnyCase) {
  for (const char* kept : {"CON", "con", "Nul.txt", "aux.tar.gz", "PRN", "COM1", "lpt9.mp4", "COM\u00b2", "lpt\u00b3.x"}) {
    EXPECT_TRUE(is_windows_device_name(kept)) << kept;
  }
  for (const char* free : {"", "CONSOLE", "COM", "COM0", "COM10", "LPT\u00b4", "my con", "clip.con", ".con", "COMA"}) {
    EXPECT_FALSE(is_windows_device_name(free)) << free;
  }
}

}  // namespace
}  // namespace corvalith::base
