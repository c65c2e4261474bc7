/*
 * Checks, from a table of destination lists, which extra encodes a go-live configuration asks for.
 */
#include "engine/studio_host/studio_encode_budget.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;

// Each row is compared as a whole, so a flag wrongly set beside the right one fails too. Light
// counts for a destination without an address and for RTMP or RTMPS, but not for SRT, SRTLA or
// RIST, nor on the vertical canvas. A disabled destination adds nothing, even with both flags on.
TEST(BudgetStreams, OnlyEnabledDestinationsAskForMore) {
  struct Case {
    const char* what;
    std::vector<DestinationConfig> destinations;
    BudgetStreams want;
  };
  // The last row spreads the two flags over two destinations, to show that they add up across the
  // list.
  const Case cases[] = {
      {"none", {}, {}},
      {"enhanced and light, both off", {{.id = "a", .enabled = false, .light = true, .enhanced = true}}, {}},
      {"enhanced", {{.id = "a", .enabled = true, .enhanced = true}}, {.enhanced = true}},
      {"light on a platform", {{.id = "a", .enabled = true, .light = true}}, {.light = true}},
      {"light over RTMP", {{.id = "a", .url = "rtmp://live.example/app", .enabled = true, .light = true}},
       {.light = true}},
      {"light over RTMPS", {{.id = "a", .url = "rtmps://live.example/app", .enabled = true, .light = true}},
       {.light = true}},
      {"light over SRT", {{.id = "a", .url = "srt://relay.example:9000", .enabled = true, .light = true}}, {}},
      {"light over SRTLA", {{.id = "a", .url = "srtla://relay.example:5000", .enabled = true, .light = true}}, {}},
      {"light over RIST", {{.id = "a", .url = "rist://relay.example:1968", .enabled = true, .light = true}}, {}},
      {"light on the vertical canvas",
       {{.id = "a", .enabled = true, .canvas = DestinationCanvas::Vertical, .light = true}}, {}},
      {"one of each",
       {{.id = "a", .enabled = true, .enhanced = true}, {.id = "b", .enabled = true, .light = true}},
       {.enhanced = true, .light = true}},
  };
  for (const auto& c : cases) {
    golive::GoLiveConfig config;
    config.destinations = c.destinations;
    EXPECT_EQ(budget_streams(config), c.want) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::engine
