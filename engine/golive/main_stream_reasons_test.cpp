/*
 * Puts destination states straight into the go-live state, without streaming, and compares both
 * reasons with the expected ones. The table test writes one configuration, then refills the
 * running, kept and blocked maps for each row, so that no row relies on the one before. The other
 * test uses a configuration with no main-picture destination switched on.
 */
#include "engine/golive/main_stream_reasons.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationConfig;
namespace st = golive::destination_state;

// One row: the states put in and the two sentences expected out. `kept` and `blocked` are inputs
// too, but stand last with empty defaults so that rows with running destinations alone can leave
// them out.
struct Case {
  const char* name;
  std::map<std::string, golive::DestinationState> running;
  std::optional<std::string> failure;
  std::optional<std::string> reconnect;
  std::map<std::string, golive::DestinationState> kept = {};
  std::map<std::string, std::string> blocked = {};
};

class MainStreamReasons : public testing::EngineTest {
 protected:
  // "a" and "b" on the main picture, "s" the standby backup of "a", "v" on the vertical one.
  void configure() {
    golive::GoLiveConfig config;
    for (const char* id : {"a", "b", "s", "v"}) {
      config.destinations.push_back(DestinationConfig{.id = id, .kind = golive::DestinationKind::Custom, .enabled = true});
    }
    // Index 3 is "v", the last id in the list above.
    config.destinations[3].canvas = golive::DestinationCanvas::Vertical;
    config.advanced.per["a"] = golive::DestAdvanced{.backup = "s"};
    set_golive_config(engine_->golive(), config);
  }
  void set_up(const Case& c) {
    GoLiveState& state = engine_->golive();
    writers_.clear();
    // Without this a destination missing from the new row would still count as running from the
    // previous one.
    state.running.set({});
    for (const auto& [id, s] : c.running) {
      auto [tx, rx] = golive::new_destination_status();
      golive::DestinationStatus status;
      status.state = s;
      // Sent before the reader goes into the running map, so the entry appears there with the
      // row's state already set.
      tx.send(status);
      writers_.push_back(std::move(tx));
      state.running.update([&](auto& running) {
        running.emplace(id, RunningDestination{"main", new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
      });
    }
    std::map<std::string, golive::DestinationStatus> kept;
    for (const auto& [id, s] : c.kept) kept[id].state = s;
    // Set even when empty, which clears the previous row's failures and, below, its blocked
    // starts.
    state.failures.set(kept);
    state.start_blocked_reasons.set(c.blocked);
  }
  // Holds the sending ends for the length of a row, while the reasons read the other ends.
  std::vector<golive::StatusWriter> writers_;
};

st::Failed failed(std::string reason) { return st::Failed{.reason = std::move(reason)}; }
st::Reconnecting reconnecting(std::string reason) { return st::Reconnecting{.reason = std::move(reason)}; }

TEST_F(MainStreamReasons, TheFirstReasonOnlyWhenNoMainDestinationSendsOrWaits) {
  configure();
  // In "the other's task ended failed", "b" isn't running, so its kept failure counts, and "A"
  // wins because "a" is configured first. In "the other can't start", "a" is only blocked, so the
  // sentence is "B" and not the blocked text. The paused row sets a running status and leaves
  // `state.paused` alone: "a" ends the failure question by not being Failed, and the reconnect
  // question by being Paused.
  const Case cases[] = {
      {"one failed, one live", {{"a", failed("A")}, {"b", st::Live{}}}, std::nullopt, std::nullopt},
      {"both failed: the first's reason", {{"a", failed("A")}, {"b", failed("B")}}, "A", std::nullopt},
      {"one failed, the other not started", {{"a", failed("A")}}, std::nullopt, std::nullopt},
      {"the other's task ended failed", {{"a", failed("A")}}, "A", std::nullopt, {{"b", failed("B")}}},
      {"the other can't start", {{"b", failed("B")}}, "B", std::nullopt, {}, {{"a", "This server has no address."}}},
      {"one reconnecting, one failed", {{"a", reconnecting("R")}, {"b", failed("B")}}, std::nullopt, "R"},
      {"one paused, one reconnecting", {{"a", st::Paused{}}, {"b", reconnecting("R")}}, std::nullopt, std::nullopt},
      {"a failed one's backup is live", {{"a", failed("A")}, {"b", failed("B")}, {"s", st::Live{}}}, std::nullopt,
       std::nullopt},
      {"only the vertical picture failed", {{"v", failed("V")}, {"a", st::Live{}}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    set_up(c);
    // Both questions are asked of the same state, so a row also shows that a failure and a
    // reconnect aren't mixed up.
    EXPECT_EQ(main_failure_reason(engine_->golive()), c.failure) << c.name;
    EXPECT_EQ(main_reconnect_reason(engine_->golive()), c.reconnect) << c.name;
  }
}

TEST_F(MainStreamReasons, NothingSwitchedOnMainGivesNoReason) {
  golive::GoLiveConfig config;
  config.destinations.push_back(DestinationConfig{.id = "v", .kind = golive::DestinationKind::Custom, .enabled = true,
                                                  .canvas = golive::DestinationCanvas::Vertical});
  config.destinations.push_back(DestinationConfig{.id = "off", .kind = golive::DestinationKind::Custom});
  set_golive_config(engine_->golive(), config);
  // "v" is on the other picture and "off" isn't switched on, so the candidate list is empty and
  // neither "V" nor "O" may come out.
  set_up({"", {{"v", failed("V")}, {"off", failed("O")}}, std::nullopt, std::nullopt});
  EXPECT_EQ(main_failure_reason(engine_->golive()), std::nullopt);
  EXPECT_EQ(main_reconnect_reason(engine_->golive()), std::nullopt);
}

}  // namespace
}  // namespace corvalith::engine
