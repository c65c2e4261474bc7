// The web interface in headless Chromium over the program on a fresh data
// folder: the browser suite of testing/interface/run.js opens every page,
// checks it loads cleanly and passes axe-core in dark and light, keeps its
// screenshots, and walks each page's flow. One browser runs them side by side.
#include <gtest/gtest.h>

#include <string>

#include "server/testing/peers.hpp"

namespace corvalith::desktop {
namespace {

TEST(WebInterface, EveryPageLoadsCleanlyPassesAxeAndItsFlowWorks) {
  const std::string modules = server::testing::node_modules();
  ASSERT_FALSE(modules.empty());
  ASSERT_FALSE(server::testing::chromium().empty());
  const std::string screens = std::string(CORVALITH_SCREENS) + "/pages";
  const auto r = server::testing::run_command("NODE_PATH='" + modules + "' node '" CORVALITH_INTERFACE_SUITE "' '" +
                                              CORVALITH_PAGE_HOST_BIN "' '" + screens + "'");
  EXPECT_EQ(r.status, 0) << r.output << "\nScreenshots, with one of each page of a failed flow: " << screens;
}

}  // namespace
}  // namespace corvalith::desktop
