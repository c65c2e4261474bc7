// The obs-websocket server: the round trips of GetVersion and of
// GetSceneItemList on a scene of 50 items (made over the protocol on both
// sides, ours over the desktop's Studio) through obs-websocket-js against ours
// and against OBS Studio 29 in the same run, and the event
// fan-out (events per second, memory per session) to 100 sessions in the
// process and to the most clients the server admits over the wire (8).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "base/async/notify.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "bench/bench_desktop_studio.hpp"
#include "bench/bench_server.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/obsws/obsws_password.hpp"
#include "engine/remote_control/obsws_settings_ops.hpp"
#include "server/obsws/obsws_events.hpp"
#include "server/obsws/obsws_server.hpp"
#include "server/obsws/obsws_session.hpp"
#include "server/testing/peers.hpp"

namespace {

using namespace corvalith;
using namespace std::chrono_literals;

// Runs three measurements in a row from main and prints the figures as text. main turns on the
// server's obs-websocket listener and keeps its port and password for the Node clients, which run
// as child processes and report in JSON lines. The fan-out in the process uses sockets that sign
// in by themselves and add to one shared counter, which main polls to learn when a burst has
// arrived. The order matters: the listener must be up before the first client, and it is restarted
// between the two fan-outs.
constexpr int kRoundTrips = 500;
constexpr int kSceneItems = 50;
constexpr std::string_view kItemScene = "Bench 50";
constexpr int kSessions = 100;
constexpr int kWireClients = 8;
constexpr int kBurst = 200;  // below the event channel's room, so nobody lags
// With 200 events a burst and 100 sessions, ten bursts come to 200,000 deliveries.
constexpr int kBursts = 10;

// Reads the status file word by word until the resident size's label and returns the number after
// it, or 0 when the label is missing. It covers the whole process, so a cost per session needs the
// difference of two readings.
double rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

// A client in the process: answers the Hello's challenge, then counts events.
class CountingSocket final : public server::ObswsSocket {
 public:
  // The counter is main's own, held by reference and shared by all the sockets, whose sessions may
  // run on different threads; hence the atomic.
  CountingSocket(std::string secret, std::atomic<int>& delivered) : secret_(std::move(secret)), delivered_(delivered) {}
  // Hands out the prepared Identify once, as the exchange empties it, and then sleeps until the
  // socket is shut. The session has to send its Hello before its first read: without an Identify
  // ready, that read would wait for the shutdown.
  async::Task<server::ObswsFrame> read() override {
    if (!identify_.empty()) co_return server::ObswsFrame{server::ObswsFrame::Kind::Text, std::exchange(identify_, {})};
    co_await ended_.wait();
    co_return server::ObswsFrame{};
  }
  // Plays the client's receiving side: the Hello (op 0) makes the Identify that read() returns
  // next, an event (op 5) is counted, and anything else is dropped.
  async::Task<bool> send_text(std::string text) override {
    auto m = json::parse_value(text);
    if (m && (*m)["op"] == 0) {
      const auto challenge = (*m)["d"]["authentication"]["challenge"].get<std::string>();
      // The subscription 4 is the same bit that main gives its event; with another one the
      // sessions would not be asking for that event. The secret is already a hash of password and
      // salt, so only the challenge has to be hashed in.
      identify_ = R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":4,"authentication":")" +
                  engine::obsws_secret_hash(secret_, challenge) + "\"}}";
    } else if (m && (*m)["op"] == 5) {
      delivered_.fetch_add(1);
    }
    co_return true;
  }
  async::Task<void> send_close(std::uint16_t, std::string_view) override { co_return; }
  void shut() override { ended_.raise(); }

 private:
  std::string secret_;
  std::string identify_;
  std::atomic<int>& delivered_;
  async::Notify ended_;
};

// Polls once a millisecond and returns silently when the limit runs out, so the caller goes on
// with whatever has been reached by then.
void wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
}

// The single quotes keep the JSON's double quotes from the shell, which means that no path or
// option may contain a single quote. NODE_PATH lets the script find the npm modules outside its
// own folder.
std::string node_bench(const std::string& modules, const json::Value& opts) {
  const auto out = server::testing::run_command("NODE_PATH='" + modules + "' node '" +
                                                server::testing::node_script("obsws_js.js") + "' '" +
                                                json::value_to_text(opts) + "'");
  return out.output;
}

// Shared by both sides, so that scene, item count and number of calls are equal; our side adds its
// address, password and mode.
json::Value scene_item_run() {
  return json::Value{{"request", "GetSceneItemList"},
                     {"data", json::Value{{"sceneName", std::string(kItemScene)}}},
                     {"items", kSceneItems},
                     {"count", kRoundTrips}};
}

// Ours over the desktop's Studio, open on the benchmarks' collection, with its
// own engine and obs-websocket listener.
std::string our_scene_item_round_trips(const std::string& modules, std::uint16_t port) {
  auto studio = bench::open_bench_studio(
      "obsws-items", [](const std::filesystem::path&) { return std::string(R"({"width":1280,"height":720,"fps":30})"); },
      4);
  // An empty object stands for a failed run here and below: print_ratio finds no median in it and
  // leaves the ratio out.
  if (!studio) return "{}";
  auto& runtime = *studio->runtime;
  auto engine = studio->engine;
  std::string out = "{}";
  auto made = async::block_on(runtime.executor(), engine::update_obsws_settings(*engine, {.enabled = true, .port = port}));
  // Three layers are checked before the password is used: block_on's wrapper, the operation's own
  // result and the password that may be absent.
  if (made && *made && **made) {
    (void)async::block_on(runtime.executor(), server::obsws_supervisor(engine));
    (void)async::block_on(runtime.executor(), server::wait_for_obsws_listener(engine));
    auto run = scene_item_run();
    run["url"] = fmt::format("ws://127.0.0.1:{}", port);
    run["password"] = ***made;
    run["mode"] = "bench";
    out = node_bench(modules, run);
  }
  // Reached whether or not the listener was set up, so an opened studio is closed on both ways
  // out.
  bench::close_bench_studio(*studio);
  return out;
}

// The first text must bring its own line end, while the second gets one here, so main passes it
// without. Medians of 0.1 ms and 0.4 ms would print a ratio of 0.25.
void print_ratio(const char* what, const std::string& ours, const std::string& obs) {
  std::printf("%s through obs-websocket-js, %d calls:\n", what, kRoundTrips);
  std::printf("  ours:   %s", ours.c_str());
  std::printf("  OBS 29: %s\n", obs.c_str());
  auto a = json::parse_value(ours);
  auto b = json::parse_value(obs);
  if (a && b && a->contains("median_ms") && b->contains("median_ms")) {
    std::printf("  median ours / OBS: %.2f (goal: at most 0.5)\n",
                (*a)["median_ms"].get<double>() / (*b)["median_ms"].get<double>());
  }
}

}  // namespace

int main() {
  async::Runtime runtime;
  auto bench_server = bench::start_bench_server(runtime, "obsws");
  if (!bench_server) {
    std::fprintf(stderr, "the server didn't start\n");
    return 1;
  }
  auto engine = bench_server->engine;
  // The process id spreads runs over 47000 to 48999, so that two at once seldom meet: 12345 gives
  // 47345. The studio's listener takes the next port, as this one is still in use.
  const std::uint16_t port = 47000 + static_cast<std::uint16_t>(::getpid() % 2000);
  auto made = async::block_on(runtime.executor(),
                              engine::update_obsws_settings(*engine, {.enabled = true, .port = port}));
  if (!made || !*made || !**made) {
    std::fprintf(stderr, "no password was made\n");
    return 1;
  }
  const std::string password = ***made;
  (void)async::block_on(runtime.executor(), server::obsws_supervisor(engine));
  (void)async::block_on(runtime.executor(), server::wait_for_obsws_listener(engine));
  // The results of the two calls above are dropped; whether the listener came up is read from the
  // status.
  if (!engine->obsws().status().running) {
    std::fprintf(stderr, "obs-websocket didn't listen: %s\n", engine->obsws().status().error.value_or("").c_str());
    return 1;
  }
  const std::string modules = server::testing::node_modules();
  const std::string url = fmt::format("ws://127.0.0.1:{}", port);

  // 1. Round trips, ours then OBS 29's (one OBS for both requests).
  const std::string ours = node_bench(modules, json::Value{{"url", url}, {"password", password}, {"mode", "bench"},
                                                           {"count", kRoundTrips}});
  const std::string our_items = our_scene_item_round_trips(modules, static_cast<std::uint16_t>(port + 1));
  const auto obs = server::testing::run_command(
      "/usr/bin/python3 '" + server::testing::node_script("obsws_shapes.py") + "' --bench '" + modules + "' " +
      std::to_string(kRoundTrips) + " '{}' '" + json::value_to_text(scene_item_run()) + "' 2>/dev/null");
  // The first line answers GetVersion and the rest the scene items. Without a line end the whole
  // output counts as the first, and the second stays empty.
  const auto newline = obs.output.find('\n');
  const std::string obs_version = obs.output.substr(0, newline);
  const std::string obs_items = newline == std::string::npos ? "" : obs.output.substr(newline + 1);
  print_ratio("GetVersion round trip", ours, obs_version);
  print_ratio(fmt::format("GetSceneItemList round trip on a {}-item scene", kSceneItems).c_str(), our_items,
              obs_items.ends_with('\n') ? obs_items.substr(0, obs_items.size() - 1) : obs_items);

  // 2. Fan-out to 100 sessions in the process.
  const std::string secret = engine::obsws_secret_hash("bench", "salt");
  std::atomic<int> delivered{0};
  const double rss_before = rss_kib();
  for (int k = 0; k < kSessions; ++k) {
    server::ObswsSessionStart start{std::make_unique<CountingSocket>(secret, delivered), "127.0.0.1", engine, "salt",
                                    secret, engine->obsws().generation(), async::SemaphorePermit{}};
    async::spawn(engine->executor(), "bench session", server::obsws_session(std::move(start)));
  }
  // Publishing has to wait for this: a session that isn't identified yet would miss events, the
  // count would fall short and each burst would use up its 30 s.
  wait_for([&] { return engine->obsws().identified_sessions() >= static_cast<std::uint64_t>(kSessions); }, 30s);
  const double rss_after = rss_kib();
  const auto event = server::obsws_event_message(4, "CurrentProgramSceneChanged",
                                                 json::Value{{"sceneName", "Live"}, {"sceneUuid", "x"}});
  const auto t0 = std::chrono::steady_clock::now();
  for (int burst = 1; burst <= kBursts; ++burst) {
    for (int k = 0; k < kBurst; ++k) engine->obsws().publish(event);
    // The target is cumulative, as the counter is never reset: the third burst waits for 3 * 200 *
    // 100 = 60,000.
    wait_for([&] { return delivered.load() >= burst * kBurst * kSessions; }, 30s);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("Event fan-out, %d sessions in the process, %d events each: %d delivered in %.3f s = %.0f events/s; "
              "memory %.1f KiB per identified session\n",
              kSessions, kBurst * kBursts, delivered.load(), seconds, delivered.load() / seconds,
              (rss_after - rss_before) / kSessions);
  // A restart pass retires them; the new listener serves the next clients.
  (void)async::block_on(runtime.executor(), server::obsws_supervisor(engine));
  (void)async::block_on(runtime.executor(), server::wait_for_obsws_listener(engine));

  // 3. Fan-out over the wire to as many obs-websocket-js clients as the server admits.
  const std::string cmd = "NODE_PATH='" + modules + "' node '" + server::testing::node_script("obsws_fanout.js") + "' '" +
                          json::value_to_text(json::Value{{"url", url}, {"password", password},
                                                          {"clients", kWireClients}, {"events", kBurst}}) + "'";
  // A pipe is needed here because the events must be published while the script is still running,
  // between its first line and its second.
  FILE* pipe = ::popen(cmd.c_str(), "r");
  char line[4096];
  const bool ready = pipe && std::fgets(line, sizeof line, pipe);
  if (ready && !std::string_view(line).starts_with("ready")) std::printf("wire fan-out: %s", line);
  if (ready && std::string_view(line).starts_with("ready")) {
    for (int k = 0; k < kBurst; ++k) engine->obsws().publish(event);
    // The script times the deliveries itself; all 1,600 of them (8 clients, 200 events) in 0.1 s
    // would print 16,000 events/s.
    if (std::fgets(line, sizeof line, pipe)) {
      auto r = json::parse_value(line);
      if (r && r->contains("seconds")) {
        std::printf("Event fan-out over the wire, %d obs-websocket-js clients, %d events each: %.0f events/s\n",
                    kWireClients, kBurst, (*r)["delivered"].get<double>() / (*r)["seconds"].get<double>());
      } else {
        std::printf("wire fan-out: %s", line);
      }
    }
  }
  if (pipe) ::pclose(pipe);
  return 0;
}
