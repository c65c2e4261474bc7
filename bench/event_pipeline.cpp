// The event pipeline: a burst of 1,000 mixed events (chat, follows,
// subscriptions, tips) from the engine's event queue through the whole road
// with the SQLite event log, against the store's bare insert of the same
// 1,000 events; the time from queueing an alert to its overlay "alert" frame;
// and the dispatcher's gap between alerts over 100 alerts against 600 ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/async/broadcast.hpp"
#include "base/async/runtime.hpp"
#include "bench/bench_engine.hpp"
#include "bench/ratio_reporter.hpp"
#include "core/alerts/playing/rendered_alert.hpp"
#include "engine/alerts/alert_decision.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "engine/testing/audience_events.hpp"
#include "store/db/migrate.hpp"
#include "store/ids.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/tables/events/events.hpp"

namespace {

using namespace corvalith;
using namespace std::chrono_literals;
using ::bench::fresh_folder;
using ::bench::push_all;
using ::bench::wait_events;

// Two cases handle the same bursts, one through a running engine and one straight into a migrated
// database, so their ratio shows what the engine adds. The other two queue ready-made alerts and
// read the overlay subscription until the frame that shows them comes by. In the three engine
// cases the subscription is taken before anything is queued, so no awaited frame can pass before
// there is a receiver. dispatcher_gap works out its own error counters, because its benchmark time
// is only the length of the whole run.
constexpr int kBurst = 1000;

// Chat, follow, subscription, tip in turn; every event with its own source id.
std::vector<core::Event> burst(int round) {
  std::vector<core::Event> events;
  events.reserve(kBurst);
  for (int i = 0; i < kBurst; ++i) {
    // The round is part of the id because the database keeps earlier rounds: the first event of
    // round 2 is r2-0, distinct from r1-0.
    events.push_back(engine::testing::sample_audience_event(
        i, "r" + std::to_string(round) + "-" + std::to_string(i), 1'700'000'000'000 + i));
  }
  return events;
}

void pipeline_burst(benchmark::State& state) {
  auto folder = fresh_folder("pipeline");
  auto s = ::bench::start_bench_engine(folder);
  if (!s.engine) {
    state.SkipWithError("the engine didn't start");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    // Building the events and subscribing are left out of the time. The receiver is new in each
    // round, so wait_events doesn't start on frames of the round before.
    state.PauseTiming();
    auto events = burst(round++);
    auto rx = s.engine->bus().subscribe_live();
    state.ResumeTiming();
    // The producer runs as a task while this thread blocks on the live bus, so queueing and
    // handling may overlap as they do in a running engine.
    async::spawn(s.runtime->executor(), "producer", push_all(s.engine, std::move(events)));
    (void)async::block_on(s.runtime->executor(), wait_events(std::move(rx), kBurst));
  }
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBurst, benchmark::Counter::kIsRate);
  ::bench::stop_bench_engine(s, folder);
}

void bare_inserts(benchmark::State& state) {
  auto folder = fresh_folder("inserts");
  auto db = store::migrate_database(folder);
  if (!db) {
    state.SkipWithError("no database");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Rounds are numbered as in pipeline_burst, so both cases store events with the same ids.
    auto events = burst(round++);
    state.ResumeTiming();
    for (const auto& e : events) benchmark::DoNotOptimize(store::insert_event(*db, e));
  }
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBurst, benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}

// Both ids are new on each call. dispatcher_gap relies on that, as it reports an alert finished by
// its id alone.
core::RenderedAlert sample_alert(std::uint32_t duration_ms) {
  core::RenderedAlert a;
  a.alert_id = store::new_ulid();
  a.event_id = store::new_ulid();
  a.duration_ms = duration_ms;
  return a;
}

// Skips overlay frames of other types and returns an empty string when the receiver yields nothing
// more. The receiver is the caller's, so the next call goes on after the frame returned here.
async::Task<std::string> next_alert(engine::OverlayReceiver& rx) {
  for (;;) {
    auto receiving = rx.recv();
    auto got = co_await std::move(receiving);
    if (!got) co_return std::string();
    // A plain text search: it depends on the frame being written with no space round the colon.
    if ((*got)->frame->find("\"type\":\"alert\"") != std::string::npos) co_return *(*got)->frame;
  }
}

// An interrupting alert shows at once, whatever was on screen.
void enqueue_to_overlay(benchmark::State& state) {
  auto folder = fresh_folder("latency");
  auto s = ::bench::start_bench_engine(folder);
  if (!s.engine) {
    state.SkipWithError("the engine didn't start");
    return;
  }
  auto rx = s.engine->bus().subscribe_overlay();
  for (auto _ : state) {
    // The lambda is a named local because its coroutine reaches the captures through the lambda
    // object, which must live until block_on returns.
    auto shown = [&]() -> async::Task<std::string> {
      auto queueing = engine::enqueue_built_alert(s.engine, sample_alert(5000), 0, true);
      co_await std::move(queueing);
      auto waiting = next_alert(rx);
      co_return co_await std::move(waiting);
    };
    benchmark::DoNotOptimize(async::block_on(s.runtime->executor(), shown()));
  }
  ::bench::stop_bench_engine(s, folder);
}

// Each alert is reported finished by its overlay as soon as it shows; the
// next one must follow one gap (600 ms) later.
void dispatcher_gap(benchmark::State& state) {
  constexpr int kAlerts = 100;
  auto folder = fresh_folder("gap");
  auto s = ::bench::start_bench_engine(folder);
  if (!s.engine) {
    state.SkipWithError("the engine didn't start");
    return;
  }
  auto rx = s.engine->bus().subscribe_overlay();
  std::vector<double> errors;
  for (auto _ : state) {
    auto run = [&]() -> async::Task<void> {
      // One alert more than there are gaps: the first only gives the starting point, so 101 alerts
      // make 100 gaps. All are queued beforehand, so the next one is already waiting when an alert
      // finishes.
      for (int i = 0; i < kAlerts + 1; ++i) {
        // 60 s is far longer than a gap, so an alert ends by the report below and not by its own
        // duration.
        auto queueing = engine::enqueue_built_alert(s.engine, sample_alert(60'000), 0, false);
        co_await std::move(queueing);
      }
      std::string current;
      auto first = next_alert(rx);
      current = co_await std::move(first);
      for (int i = 0; i < kAlerts; ++i) {
        const auto id_at = current.find("\"alert_id\":\"");
        // The searched key with its quotes and colon is 12 characters long, and a ULID has 26.
        const std::string id = current.substr(id_at + 12, 26);
        // Read before the report is sent, so the time the report takes counts as part of the gap.
        const auto finished_at = std::chrono::steady_clock::now();
        auto finishing = engine::alert_finished_on_overlay(*s.engine, id);
        (void)co_await std::move(finishing);
        auto next = next_alert(rx);
        current = co_await std::move(next);
        const double gap_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - finished_at).count();
        // The absolute value keeps early and late alerts from cancelling out: gaps of 588 and 612
        // ms average to an error of 12, not 0.
        errors.push_back(std::abs(gap_ms - 600.0));
      }
    };
    (void)async::block_on(s.runtime->executor(), run());
  }
  double sum = 0;
  for (double e : errors) sum += e;
  state.counters["gap_error_mean_ms"] = errors.empty() ? 0 : sum / static_cast<double>(errors.size());
  state.counters["gap_error_worst_ms"] = errors.empty() ? 0 : *std::max_element(errors.begin(), errors.end());
  ::bench::stop_bench_engine(s, folder);
}

// A fixed iteration count becomes part of the benchmark's name, so a change here must be repeated
// in the names given in main.
BENCHMARK(pipeline_burst)->Name("event_burst_1000/pipeline")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(bare_inserts)->Name("event_burst_1000/bare_inserts")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(enqueue_to_overlay)->Name("enqueue_alert_to_overlay_frame")->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);
// One iteration is enough: 100 gaps of 600 ms already take a minute.
BENCHMARK(dispatcher_gap)->Name("dispatcher_gap_100_alerts")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The ratio printed is bare time / pipeline time: the goal is at least 0.67
  // (the pipeline costs at most 1.5 times the bare inserts).
  return bench::run_with_ratios(argc, argv,
                                {{"event_burst_1000/pipeline/iterations:10/real_time",
                                  "event_burst_1000/bare_inserts/iterations:10/real_time"}});
}
