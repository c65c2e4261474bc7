// The link to an external OBS against OBS Studio itself (headless, one OBS for
// the run): one request's round trip, and putting a 10-screen theme into OBS
// (per screen a scene, a source in it, that source on top of the user's scene)
// and taking it out again. The baseline sends the same requests over a bare
// synchronous WebSocket of its own, one after another: what the protocol and
// OBS cost without the client's pairing of answers, strand and tasks.
#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "bench/ratio_reporter.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/answer_fields.hpp"
#include "obs/testing/real_obs.hpp"
#include "obs/theme/theme_edits.hpp"

namespace {

using namespace corvalith;

// Times the same OBS work in two ways against the one OBS that main starts: through the
// asynchronous client, whose tasks run on the runtime while the benchmark thread blocks, and
// through a WebSocket client that blocks on each frame. main sets the two globals below before it
// runs the benchmarks, which read them without a check. Each benchmark signs in before its timed
// loop, so only requests are measured, and the theme benchmarks remove what they make so that the
// next iteration can use the same names.
obs::testing::RealObs* peer = nullptr;
async::Runtime* runtime = nullptr;

// Blocks the benchmark thread until the task has ended on the runtime's executor. The dereference
// takes off block_on's own wrapper; the T inside may still say that the request failed, and the
// caller has to check that.
template <class T>
T run(async::Task<T> task) {
  return std::move(*async::block_on(runtime->executor(), std::move(task)));
}

// The baseline: Hello, Identify, then one request and its answer at a time.
class BareClient {
 public:
  // Signs in before it returns: it reads the Hello, sends Identify (op 1) and reads the reply, so
  // later reads start with what follows the handshake. Identify carries no authentication field,
  // so the OBS at this port must not ask for a password. The Boost calls get no error code and
  // therefore throw when a step fails.
  explicit BareClient(std::uint16_t port) : ws_(io_) {
    namespace ip = boost::asio::ip;
    boost::asio::connect(ws_.next_layer(), ip::tcp::resolver(io_).resolve("127.0.0.1", std::to_string(port)));
    // Has to be set before the handshake, because it edits the upgrade request; this subprotocol
    // makes OBS talk in JSON text frames.
    ws_.set_option(boost::beast::websocket::stream_base::decorator([](auto& req) {
      req.set(boost::beast::http::field::sec_websocket_protocol, "obswebsocket.json");
    }));
    ws_.handshake("127.0.0.1", "/");
    read();
    write(R"({"op":1,"d":{"rpcVersion":1}})");
    read();
  }
  json::Value request(const std::string& type, json::Value data = json::Value::object()) {
    json::Value m = json::Value::object();
    m["op"] = 6;
    m["d"]["requestType"] = type;
    m["d"]["requestId"] = std::to_string(++id_);
    m["d"]["requestData"] = std::move(data);
    write(json::value_to_text(m));
    // OBS also sends events on this connection, for example after CreateScene, so frames with
    // another op are read and dropped until a request's answer (op 7) comes. The id isn't
    // compared: with one request under way at a time, the next answer belongs to it.
    for (;;) {
      auto answer = *json::parse_value(read());
      if (answer["op"] == 7) return answer["d"];
    }
  }

 private:
  std::string read() {
    boost::beast::flat_buffer b;
    ws_.read(b);
    return boost::beast::buffers_to_string(b.data());
  }
  void write(const std::string& text) {
    ws_.text(true);
    ws_.write(boost::asio::buffer(text));
  }
  // Declared before the stream, which is built on it and has to be destroyed first.
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  int id_ = 0;
};

void BM_ObsClientRoundTrip(benchmark::State& state) {
  auto client = run(obs::obs_open_client("127.0.0.1", peer->port(), std::nullopt));
  if (!client) return state.SkipWithError("OBS didn't take the sign-in");
  for (auto _ : state) {
    auto answer = run(client->request("GetVersion"));
    if (!answer) return state.SkipWithError("GetVersion failed");
  }
}
// The waiting happens in other threads and in OBS, so the CPU time of the benchmark thread would
// say little; wall time is used. It also adds the "/real_time" that main's pairs of names end
// with.
BENCHMARK(BM_ObsClientRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareWebSocketRoundTrip(benchmark::State& state) {
  BareClient client(peer->port());
  for (auto _ : state) benchmark::DoNotOptimize(client.request("GetVersion"));
}
BENCHMARK(BM_BareWebSocketRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr int kScreens = 10;

// Making and removing both build their names here, so the two must keep giving the same text for a
// number; for 3 they are "Corvalith: Screen 3" and "Corvalith: Screen 3 (Bench)".
std::string screen_scene(int i) { return "Corvalith: Screen " + std::to_string(i); }
std::string screen_input(int i) { return "Corvalith: Screen " + std::to_string(i) + " (Bench)"; }

json::Value color_settings() {
  json::Value s = json::Value::object();
  s["color"] = 4278190335u;
  return s;
}

// The requests of one screen are awaited one after another, since the input needs its scene and
// the user's scene needs the input. Their results are looked at together, so a refused CreateScene
// is noticed only after the other two calls; false then ends the benchmark.
async::Task<bool> put_and_take_out(const obs::ObsClient& c) {
  for (int i = 0; i < kScreens; ++i) {
    auto scene = co_await c.request("CreateScene", obs::request_data("sceneName", screen_scene(i)));
    auto input = co_await c.request(
        "CreateInput", obs::request_data("sceneName", screen_scene(i), "inputName", screen_input(i), "inputKind",
                                         "color_source_v3", "inputSettings", color_settings(), "sceneItemEnabled",
                                         true));
    auto on_top = co_await obs::obs_ensure_in_scene(c, "Gameplay", screen_input(i));
    if (!scene || !input || !on_top) co_return false;
  }
  for (int i = 0; i < kScreens; ++i) {
    auto a = co_await obs::obs_remove_source_from_scene(c, "Gameplay", screen_input(i));
    auto b = co_await obs::obs_remove_input(c, screen_input(i));
    auto d = co_await obs::obs_remove_scene(c, screen_scene(i));
    if (!a || !b || !d) co_return false;
  }
  co_return true;
}

void BM_ObsClientTenScreenTheme(benchmark::State& state) {
  auto client = run(obs::obs_open_client("127.0.0.1", peer->port(), std::nullopt));
  if (!client) return state.SkipWithError("OBS didn't take the sign-in");
  for (auto _ : state) {
    if (!run(put_and_take_out(*client))) return state.SkipWithError("OBS refused a change");
  }
}
BENCHMARK(BM_ObsClientTenScreenTheme)->Unit(benchmark::kMillisecond)->UseRealTime();

// One iteration sends 50 requests to put the ten screens in (five each) and up to 40 to take them
// out (four each).
void BM_BareWebSocketTenScreenTheme(benchmark::State& state) {
  BareClient c(peer->port());
  for (auto _ : state) {
    for (int i = 0; i < kScreens; ++i) {
      c.request("CreateScene", obs::request_data("sceneName", screen_scene(i)));
      c.request("CreateInput", obs::request_data("sceneName", screen_scene(i), "inputName", screen_input(i),
                                                 "inputKind", "color_source_v3", "inputSettings", color_settings(),
                                                 "sceneItemEnabled", true));
      // The answer goes unused; the request is sent for its cost.
      c.request("GetSceneItemList", obs::request_data("sceneName", "Gameplay"));
      auto made = c.request("CreateSceneItem", obs::request_data("sceneName", "Gameplay", "sourceName",
                                                                 screen_input(i), "sceneItemEnabled", true));
      c.request("SetSceneItemIndex", obs::request_data("sceneName", "Gameplay", "sceneItemId",
                                                       made["responseData"]["sceneItemId"], "sceneItemIndex", 0));
    }
    for (int i = 0; i < kScreens; ++i) {
      // Kept in a variable because the loop below walks into it by reference. Removing needs the
      // item's numeric id, which is found here by the source's name.
      auto items = c.request("GetSceneItemList", obs::request_data("sceneName", "Gameplay"));
      for (const auto& item : items["responseData"]["sceneItems"]) {
        if (item["sourceName"] != screen_input(i)) continue;
        c.request("RemoveSceneItem", obs::request_data("sceneName", "Gameplay", "sceneItemId", item["sceneItemId"]));
        break;
      }
      c.request("RemoveInput", obs::request_data("inputName", screen_input(i)));
      c.request("RemoveScene", obs::request_data("sceneName", screen_scene(i)));
    }
  }
}
BENCHMARK(BM_BareWebSocketTenScreenTheme)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A machine without OBS counts as a success with nothing measured, while an installed OBS that
  // won't start is an error.
  if (!obs::testing::obs_installed()) {
    std::puts("OBS Studio isn't installed (scripts/install-deps --tests); nothing to measure.");
    return 0;
  }
  async::Runtime rt(async::RuntimeOptions{.workers = 2, .blocking_threads = 2});
  runtime = &rt;
  obs::testing::RealObs obs;
  if (!obs.start()) {
    std::puts("OBS didn't start.");
    return 1;
  }
  peer = &obs;
  // The names must match the registered ones with their suffix. The runtime and OBS are locals of
  // main, so all benchmarks have to finish inside this call.
  return bench::run_with_ratios(argc, argv, {{"BM_ObsClientRoundTrip/real_time", "BM_BareWebSocketRoundTrip/real_time"},
                                             {"BM_ObsClientTenScreenTheme/real_time",
                                              "BM_BareWebSocketTenScreenTheme/real_time"}});
}
