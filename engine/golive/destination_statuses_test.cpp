#include "engine/golive/destination_statuses.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::engine {
namespace {

using golive::DestinationConfig;
namespace st = golive::destination_state;

// Each status names its destination in a failure reason, so a list says whose states it holds.
struct Tables {
  RunningDestinations running;
  KeptStatuses kept;
  std::vector<golive::StatusWriter> writers;

  void run(const std::string& id) {
    auto [tx, rx] = golive::new_destination_status();
    golive::DestinationStatus status;
    status.state = st::Failed{.reason = id};
    tx.send(status);
    writers.push_back(std::move(tx));
    running.emplace(id, RunningDestination{"main", new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
  }
  void keep(const std::string& id) { kept[id].state = st::Failed{.reason = id + " (kept)"}; }
};

std::vector<std::string> whose(const std::vector<golive::DestinationStatus>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(std::get<st::Failed>(s.state).reason);
  return out;
}

TEST(DestinationStatuses, TheMainStreamsDestinationsInConfigurationOrder) {
  golive::GoLiveConfig config;
  // "a" with its standby "s"; "off" switched off; "v" vertical; "k" ended; "n" never started;
  // "b" the backup of "off", which is switched off, so "b" counts.
  for (const char* id : {"k", "a", "s", "off", "v", "n", "b"}) {
    config.destinations.push_back(
        DestinationConfig{.id = id, .kind = golive::DestinationKind::Custom, .enabled = true});
  }
  config.destinations[3].enabled = false;
  config.destinations[4].canvas = golive::DestinationCanvas::Vertical;
  config.advanced.per["a"] = golive::DestAdvanced{.backup = "s"};
  config.advanced.per["off"] = golive::DestAdvanced{.backup = "b"};

  Tables t;
  for (const char* id : {"a", "s", "off", "v", "b"}) t.run(id);
  t.keep("k");
  t.keep("a");  // a running state wins over a kept one
  EXPECT_EQ(whose(main_destination_statuses(config, t.running, t.kept)),
            (std::vector<std::string>{"k (kept)", "a", "b"}));

  EXPECT_TRUE(main_destination_statuses(golive::GoLiveConfig{}, t.running, t.kept).empty());
}

TEST(DestinationStatuses, TheGivenIdsThatRun) {
  Tables t;
  t.run("a");
  t.run("b");
  EXPECT_EQ(whose(destination_statuses_for({"b", "x", "a"}, t.running)), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(destination_statuses_for({}, t.running).empty());
}

}  // namespace
}  // namespace corvalith::engine
