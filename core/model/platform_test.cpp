/*
 * Compares stored name, label and JSON text of the six platforms with a written-out table, then
 * checks that values outside the enumeration get an empty name.
 */
#include "core/model/platform.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

TEST(PlatformName, TheStoredNameIsTheJsonName) {
  struct Case {
    Platform p;
    std::string_view name, label;
  };
  const Case cases[] = {
      {Platform::Twitch, "twitch", "Twitch"},       {Platform::Youtube, "youtube", "YouTube"},
      {Platform::Kick, "kick", "Kick"},             {Platform::Facebook, "facebook", "Facebook"},
      {Platform::Tips, "tips", "Tips"},             {Platform::Corvalith, "corvalith", "Corvalith"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform_name(c.p), c.name);
    EXPECT_EQ(platform_label(c.p), c.label);
    EXPECT_EQ(json::to_text(c.p), "\"" + std::string(c.name) + "\"");
  }
}

TEST(PlatformName, AValueOutsideTheEnumerationHasNoName) {
  // Never "twitch": a damaged value must not be filed under a real platform.
  EXPECT_EQ(platform_name(static_cast<Platform>(6)), "");
  // The 6 above is the first value past Corvalith, which is 5; 255 is the largest the underlying
  // uint8_t holds.
  EXPECT_EQ(platform_name(static_cast<Platform>(255)), "");
}

}  // namespace
}  // namespace corvalith::core
