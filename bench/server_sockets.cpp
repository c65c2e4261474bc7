// The local API's route matching and the live socket's fan-out.
// Matching: the whole route table (every route bound) asked for its deepest
// path, against a plain walk that splits every template per request.
// Fan-out: 64 KiB frames from the engine's live bus to 64 Node ws clients
// over loopback (frames per second, and the memory held meanwhile), against
// the same bus with 64 receivers and no sockets.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/core.h>

#include "base/async/broadcast.hpp"
#include "base/async/queue.hpp"
#include "base/async/runtime.hpp"
#include "bench/bench_server.hpp"
#include "bench/ratio_reporter.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "server/routes/api_router.hpp"
#include "server/routes/api_routes.hpp"
#include "server/start/local_server.hpp"
#include "server/testing/peers.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"

namespace {

using namespace corvalith;

constexpr std::string_view kWorstPath = "/studio/engine/sources/cam/filters/blur/settings";
constexpr int kClients = 64;
constexpr int kFrames = 500;  // below the bus's capacity: nobody needs to lag
constexpr std::size_t kFrameBytes = 64 * 1024;

// Stands in as the handler for every route, since the matching benchmark only asks which methods a
// path has.
async::Task<server::Response> nothing(server::Request&) { co_return server::Response::empty(204); }

server::Router whole_table() {
  std::vector<server::RouteHandler> handlers;
  for (const auto& r : server::api_route_table()) handlers.push_back({r.method, r.path, nothing});
  auto tables = server::build_api_tables(std::move(handlers), server::Router{});
  return std::move(tables->api);
}

// The table is built before the loop, so only the lookup is timed.
void route_match_ours(benchmark::State& state) {
  const server::Router router = whole_table();
  for (auto _ : state) benchmark::DoNotOptimize(router.methods_at(kWorstPath));
}
BENCHMARK(route_match_ours);

// Drops the first character, taken to be the slash, so the path can't be empty: "/a/b" gives "a"
// and "b". A slash at the end adds no empty piece.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> out;
  std::stringstream in{std::string(path.substr(1))};
  for (std::string piece; std::getline(in, piece, '/');) out.push_back(piece);
  return out;
}

void route_match_naive(benchmark::State& state) {
  for (auto _ : state) {
    const auto want = split(kWorstPath);
    std::vector<std::string_view> methods;
    for (const auto& r : server::api_route_table()) {
      const auto parts = split(r.path);
      bool fits = parts.size() == want.size();
      // A template piece that opens with a brace fits any text in that place. The sizes are
      // compared first, which keeps want[i] in range, and the walk stops at the first piece that
      // differs.
      for (std::size_t i = 0; fits && i < parts.size(); ++i) fits = parts[i].starts_with('{') || parts[i] == want[i];
      if (fits) methods.push_back(r.method);
    }
    benchmark::DoNotOptimize(methods);
  }
}
BENCHMARK(route_match_naive);

long rss_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// The letter cycles with the index, so frame 0 is filled with "a" and frame 27 with "b". The JSON
// around it makes each frame slightly longer than kFrameBytes.
engine::FrameText big_frame(int i) {
  return std::make_shared<const std::string>(R"({"data":")" + std::string(kFrameBytes, 'a' + i % 26) +
                                             R"(","type":"big","v":1})");
}

// Counts up to kFrames, then reports the count once. Frames skipped by lagging count as seen, or a
// receiver that fell behind would wait for frames that never come; another error ends the count
// early.
async::Task<void> take_frames(engine::LiveReceiver rx, async::QueueSender<int> done) {
  int seen = 0;
  while (seen < kFrames) {
    auto next = rx.recv();
    auto got = co_await std::move(next);
    if (!got && !std::holds_alternative<async::Lagged>(got.error())) break;
    // With 100 seen, a lag that skipped 20 brings the count to 120.
    seen += got ? 1 : static_cast<int>(std::get<async::Lagged>(got.error()).skipped);
  }
  (void)co_await done.send(seen);
}

// Runs until the queue gives nothing more, which needs every sender to be gone.
async::Task<int> count_done(async::QueueReceiver<int> rx) {
  int total = 0;
  while (auto one = co_await rx.recv()) total += *one;
  co_return total;
}

void live_bus_fanout(benchmark::State& state) {
  async::Runtime runtime;
  std::vector<engine::FrameText> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(big_frame(i));
  for (auto _ : state) {
    engine::LiveBus bus;
    // One place for each receiver's single result, so no receiver has to wait to report.
    auto [tx, rx] = async::bounded_queue<int>(kClients);
    // The subscription is made here on the calling thread, not inside the task, so every receiver
    // is on the bus before the first frame is published, even if its task hasn't started.
    for (int c = 0; c < kClients; ++c) async::spawn(runtime.executor(), "receiver", take_frames(bus.subscribe_live(), tx));
    // Lets go of this function's own sender. The tasks hold theirs until they finish; if this one
    // stayed, count_done would never see the queue close and block_on would hang.
    tx = async::QueueSender<int>();
    for (const auto& f : frames) bus.publish_live(f);
    auto total = async::block_on(runtime.executor(), count_done(std::move(rx)));
    benchmark::DoNotOptimize(total);
  }
  // A frame counts once however many receivers take it. The library divides the total by the
  // elapsed time, which is wall time here because of UseRealTime.
  state.counters["frames_per_s"] = benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(live_bus_fanout)->Unit(benchmark::kMillisecond)->UseRealTime();

void live_socket_fanout(benchmark::State& state) {
  const std::string modules = server::testing::node_modules();
  if (modules.empty()) {
    state.SkipWithError("the npm peers are missing");
    return;
  }
  async::Runtime runtime;
  auto bench_server = bench::start_bench_server(runtime, "sockets");
  if (!bench_server) {
    state.SkipWithError("the server did not start");
    return;
  }
  const auto& engine = bench_server->engine;
  const auto* started = &bench_server->server;
  const std::string url =
      fmt::format("ws://127.0.0.1:{}/api/v1/live?session={}", started->port, started->shared->sessions.token());
  std::vector<engine::FrameText> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(big_frame(i));
  long held_kib = 0;
  for (auto _ : state) {
    // Starting Node and connecting its clients stay out of the measured time.
    state.PauseTiming();
    const std::string cmd = "NODE_PATH='" + modules + "' node '" + server::testing::node_script("ws_fanout.js") +
                            "' '" + url + "' " + std::to_string(kClients) + " " + std::to_string(kFrames);
    FILE* node = ::popen(cmd.c_str(), "r");
    char line[256] = {};
    // Waits for the script's first line, so publishing starts only once it says it's ready. The
    // comparison includes the newline because fgets keeps it.
    if (!node || !std::fgets(line, sizeof line, node) || std::string_view(line) != "ready\n") {
      state.SkipWithError("the clients did not connect");
      if (node) ::pclose(node);
      break;
    }
    const long before = rss_kib();
    state.ResumeTiming();
    for (const auto& f : frames) engine->bus().publish_live(f);
    // Sampled right after publishing, before waiting for the clients to finish. The frames were
    // built before the first reading, so the difference leaves them out; the largest growth of all
    // the rounds is kept.
    held_kib = std::max(held_kib, rss_kib() - before);
    // Blocks until the script prints its next line, so the timed span runs from the first publish
    // to the clients' report. End of output or any other line counts as failure.
    const bool done = std::fgets(line, sizeof line, node) && std::string_view(line).starts_with("done");
    state.PauseTiming();
    ::pclose(node);
    // The timer has to be running again when the loop comes round, because the library stops it
    // itself after the last round.
    state.ResumeTiming();
    if (!done) {
      state.SkipWithError("the clients did not get every frame");
      break;
    }
  }
  state.counters["frames_per_s"] = benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["held_MiB"] = double(held_kib) / 1024.0;
}
BENCHMARK(live_socket_fanout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// Each name must be exactly what the library reports, including the suffixes added by
// Iterations(3) and UseRealTime; a pair that isn't found is left out without a message. The times
// are compared in each benchmark's own unit, so both halves of a pair need the same one. Here a
// ratio of 0.50 would mean the sockets take twice as long as the bare bus.
int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"route_match_ours", "route_match_naive"},
                                 {"live_socket_fanout/iterations:3/real_time", "live_bus_fanout/real_time"}});
}
