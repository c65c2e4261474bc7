// The web interface in headless Chromium over the program on a fresh data
// folder (the browser side is apps/desktop/testing/interface/bench.js):
// - the home page's load to its first complete render (its data drawn),
//   median of 10, cold (a fresh browser context each) and warm (reloads),
//   with the bytes the cold load transferred; the baseline beside it is the
//   same page, drawn, saved as one static document and loaded the same way;
// - the event log page during a burst of 1,000 audience events: the events it
//   drew per second from the live socket, against the events per second a
//   bare WebSocket client received in the same burst (the socket drops what a
//   slow reader can't take and says so; both counts are shown), and the time
//   from the bare client's last frame until the page shows the newest event.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "bench/ratio_reporter.hpp"
#include "server/testing/peers.hpp"

namespace {

using namespace corvalith;

// One run of the browser side, shared by every benchmark of this program.
const json::Value& figures() {
  static const json::Value all = [] {
    const std::string modules = server::testing::node_modules();
    if (modules.empty()) return json::Value::object();
    const auto r = server::testing::run_command("NODE_PATH='" + modules + "' node '" CORVALITH_INTERFACE_BENCH "' '" +
                                                CORVALITH_PAGE_HOST_BIN "' 2>/dev/null");
    auto parsed = json::parse_value(r.output);
    if (r.status != 0 || !parsed || !parsed->is_object()) {
      std::fprintf(stderr, "the browser side of the benchmark failed: %s\n", r.output.c_str());
      return json::Value::object();
    }
    return std::move(*parsed);
  }();
  return all;
}

double figure(const char* name) {
  const json::Value& f = figures();
  return f.contains(name) && f[name].is_number() ? f[name].get<double>() : -1;
}

void report_ms(benchmark::State& state, const char* name) {
  const double ms = figure(name);
  if (ms < 0) {
    state.SkipWithError("no figure from the browser");
    return;
  }
  for (auto _ : state) state.SetIterationTime(ms / 1000.0);
}

void BM_HomeFirstRenderCold(benchmark::State& state) {
  report_ms(state, "home_cold_ms");
  state.counters["bytes"] = figure("home_cold_bytes");
}
void BM_StaticHomeCold(benchmark::State& state) { report_ms(state, "static_cold_ms"); }
void BM_HomeFirstRenderWarm(benchmark::State& state) { report_ms(state, "home_warm_ms"); }
void BM_StaticHomeWarm(benchmark::State& state) { report_ms(state, "static_warm_ms"); }

void BM_EventLogBurst1000(benchmark::State& state) {
  const double caught_up = figure("page_catch_up_ms");
  if (caught_up < 0) {
    state.SkipWithError("the page never showed the newest event");
    return;
  }
  for (auto _ : state) state.SetIterationTime(caught_up / 1000.0);
  state.counters["page_shown"] = figure("page_events_shown");
  state.counters["page_per_s"] = figure("page_events_per_s");
  state.counters["socket_got"] = figure("socket_events");
  state.counters["socket_missed"] = figure("socket_events_missed");
  state.counters["socket_per_s"] = figure("socket_events_per_s");
}

BENCHMARK(BM_HomeFirstRenderCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticHomeCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeFirstRenderWarm)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticHomeWarm)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// Its time is the catch-up: from the bare client's last frame to the page showing the newest event.
BENCHMARK(BM_EventLogBurst1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv, {{"BM_HomeFirstRenderCold/iterations:1/manual_time", "BM_StaticHomeCold/iterations:1/manual_time"},
                                             {"BM_HomeFirstRenderWarm/iterations:1/manual_time", "BM_StaticHomeWarm/iterations:1/manual_time"}});
}
