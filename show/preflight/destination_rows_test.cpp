/*
 * Checks the two selection steps without an engine: which configured destinations count, and which
 * of those need a new test. The stored checks are dated from one fixed time, so the results don't
 * depend on how fast the test runs.
 */
#include "show/preflight/destination_rows.hpp"

#include <gtest/gtest.h>

namespace corvalith::show {
namespace {

golive::DestinationConfig dest(std::string id, bool enabled) {
  golive::DestinationConfig d;
  d.id = std::move(id);
  d.kind = golive::DestinationKind::Custom;
  d.enabled = enabled;
  return d;
}

// The sign keeps two entries with the same id apart: "a+" is on, "a-" is off.
std::vector<std::string> ids(const std::vector<golive::DestinationConfig>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d.id + (d.enabled ? "+" : "-"));
  return out;
}

TEST(DestinationRows, TheShowTestsWhatItStreamsToAtMostOnceAMinute) {
  golive::GoLiveConfig config;
  // A second "a", switched off, goes with the first, which is on.
  config.destinations = {dest("a", true), dest("b", false), dest("a", false), dest("c", true)};
  const auto selected = selected_destinations(config);
  EXPECT_EQ(ids(selected), (std::vector<std::string>{"a+", "a-", "c+"}));

  const auto now = std::chrono::steady_clock::now();
  // One second either side of the decision: 59 s is still fresh, 60 s is not.
  const std::map<std::string, engine::DestinationCheck> stored = {
      {"a", {now - std::chrono::seconds(59), {}}},
      {"c", {now - std::chrono::seconds(60), {}}},
  };
  EXPECT_EQ(ids(select_untested_destinations(selected, stored, now)), (std::vector<std::string>{"c+"}));
  // With nothing stored, the whole selection needs a test.
  EXPECT_EQ(ids(select_untested_destinations(selected, {}, now)), ids(selected));
}

}  // namespace
}  // namespace corvalith::show
