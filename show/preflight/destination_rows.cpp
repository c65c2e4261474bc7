/*
 * Tests the destinations a show streams to and turns the stored answers into checklist rows. The
 * configured list is narrowed to the selected ones, then to those without a fresh stored test.
 * These alone are tested, and their results go into the engine's shared destination_checks before
 * a row is made. The rows are built from that store, so a reused answer and a new one look the
 * same.
 */
#include "show/preflight/destination_rows.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "base/async/join_all.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive_tasks/reach/destination_reach.hpp"

namespace corvalith::show {

namespace {

using core::ChecklistFix;
using core::ChecklistStatus;

// The limit is strict: a test 59 s old is fresh, one exactly 60 s old is run again.
bool fresh(const engine::DestinationCheck& check, std::chrono::steady_clock::time_point now) {
  // A test stored "after" now can't be dated: it counts as fresh.
  return now < check.at || now - check.at < kDestinationTestFresh;
}

// Folds the outcomes into one report: an engine error becomes a failed one, and whatever is
// neither a report nor an error reads as a timeout.
golive::ReachReport stored_result(const engine::PreflightCheck& check) {
  if (const auto* report = std::get_if<golive::ReachReport>(&check.outcome)) return *report;
  if (const auto* error = std::get_if<engine::EngineError>(&check.outcome)) {
    return golive::reach_failure("Couldn't test it: " + engine::to_text(*error));
  }
  return golive::reach_failure("Its server took too long to answer.");
}

}  // namespace

std::vector<golive::DestinationConfig> selected_destinations(const golive::GoLiveConfig& config) {
  std::vector<golive::DestinationConfig> out;
  for (const auto& d : config.destinations) {
    // A destination is known by its id: the first of an id speaks for the others.
    const auto first = std::ranges::find(config.destinations, d.id, &golive::DestinationConfig::id);
    // The search can't come back empty, since d is in the list itself. With the first "a" on and a
    // second off, both are kept; with the first off and the second on, only the second is.
    if (d.enabled || first->enabled) out.push_back(d);
  }
  return out;
}

std::vector<golive::DestinationConfig> select_untested_destinations(
    const std::vector<golive::DestinationConfig>& selected,
    const std::map<std::string, engine::DestinationCheck>& stored, std::chrono::steady_clock::time_point now) {
  std::vector<golive::DestinationConfig> out;
  for (const auto& d : selected) {
    const auto it = stored.find(d.id);
    if (it == stored.end() || !fresh(it->second, now)) out.push_back(d);
  }
  return out;
}

async::Task<void> add_destination_rows(PreflightRun& run) {
  engine::GoLiveState& state = run.engine.golive();
  const auto selected = selected_destinations(engine::golive_config_clone(state));
  const auto untested = state.destination_checks.read([&](const auto& stored) {
    return select_untested_destinations(selected, stored, std::chrono::steady_clock::now());
  });
  std::vector<async::Task<engine::PreflightCheck>> tests;
  tests.reserve(untested.size());
  for (const auto& d : untested) tests.push_back(engine::preflight_destination_check(run.engine, d.id));
  auto testing = async::join_all(std::move(tests));
  // The store is updated once the whole batch has finished, so a result's age counts from then and
  // not from when its test began.
  const auto checks = co_await std::move(testing);
  for (const auto& check : checks) {
    state.destination_checks.update([&](auto& stored) {
      stored.insert_or_assign(check.id, engine::DestinationCheck{std::chrono::steady_clock::now(), stored_result(check)});
    });
  }

  // Read again so that the rows see the results just written.
  const auto stored = state.destination_checks.get();
  const auto now = std::chrono::steady_clock::now();
  for (const auto& d : selected) {
    const auto it = stored.find(d.id);
    if (it == stored.end() || !fresh(it->second, now)) continue;
    const auto& result = it->second.result;
    run.checks.push_back({"dest:" + d.id, engine::destination_platform_label(d),
                          result.ok ? ChecklistStatus::Ok : ChecklistStatus::Fail, result.message,
                          result.ok ? std::nullopt : std::optional(ChecklistFix{"Go live", "#/studio/golive"})});
  }
  if (selected.empty()) co_return;
  // No measurement, or one that fits, adds no row.
  if (const auto upload = state.upload_measurement.get(); upload && !upload->verdict.fits) {
    run.checks.push_back({"upload", "Upload", ChecklistStatus::Warn, upload->verdict.message,
                          ChecklistFix{"Test upload", "#/studio/golive"}});
  }
}

}  // namespace corvalith::show
