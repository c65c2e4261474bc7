/*
 * Checks that a reference finds an installed effect's text only by prefix and id together, and
 * that an empty replacement list removes it.
 */
#include "ziroraraz/engine/apply/plugin_effects.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

TEST(PluginEffects, ReferencesResolveOnlyWithThePrefix) {
  set_plugin_effects({{"glow", "Glow", std::make_shared<const std::string>("fn effect() {}")}});
  EXPECT_EQ(find_plugin_effect("plugin:glow"), "fn effect() {}");
  EXPECT_FALSE(find_plugin_effect("plugin:missing"));
  EXPECT_FALSE(find_plugin_effect("glow"));
  EXPECT_EQ(list_plugin_effects().size(), 1U);
  // Also leaves the process-wide list empty for later tests.
  set_plugin_effects({});
  EXPECT_FALSE(find_plugin_effect("plugin:glow"));
}

}  // namespace
}  // namespace corvalith::ziroraraz
