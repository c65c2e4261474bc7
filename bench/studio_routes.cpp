// The Studio's routes through the whole program path (server, route, engine,
// Studio host, window thread, scene document) with the desktop Studio open on
// 50 scenes and 500 sources, composing 1080p30: requests per second of a Studio
// read (a scene's items) and a Studio edit (an item's box) against the small
// JSON answer of the API fallback in the same run (goal: at least 0.8 of it),
// loaded by autocannon over loopback, with a read that does nothing on the
// window's thread beside them (what the trip there costs); then the time from an item-transform
// request to the first composed program picture that shows the item there,
// beside the same transform made straight on the window's thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "bench/bench_desktop_studio.hpp"
#include "server/server_shared.hpp"
#include "server/start/local_server.hpp"
#include "server/testing/peers.hpp"
#include "studio/host/changes/scene_edit_task.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace {

using namespace corvalith;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double autocannon_rps(const std::string& modules, const std::string& url, const std::string& options) {
  const std::string cmd = "node '" + modules + "/autocannon/autocannon.js' -c 32 -d 5 -w 4 -j " + options + " '" +
                          url + "' 2>/dev/null";
  auto r = server::testing::run_command(cmd);
  const auto at = r.output.find('{');
  auto v = json::parse_value(at == std::string::npos ? std::string_view() : std::string_view(r.output).substr(at));
  if (!v || !v->contains("requests")) {
    std::printf("autocannon gave no figures: %s\n", r.output.c_str());
    return 0;
  }
  if ((*v)["non2xx"].get<double>() > 0 && !url.ends_with("/bench")) std::printf("  (%s: some answers were refusals)\n", url.c_str());
  return (*v)["requests"]["average"].get<double>();
}

// One whole answer on a kept-alive connection: its head and its declared body.
bool read_answer(server::testing::RawClient& c) {
  std::string got;
  while (true) {
    auto more = c.read_some(5000ms);
    if (more.empty()) return false;
    got += more;
    const auto head_end = got.find("\r\n\r\n");
    if (head_end == std::string::npos) continue;
    const auto at = got.find("content-length: ");
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
    if (got.size() >= head_end + 4 + length) return got.starts_with("HTTP/1.1 200");
  }
}

std::string transform_body(int x, int y) {
  return fmt::format(R"({{"x":{},"y":{},"rotation":0,"scale_x":1,"scale_y":1,"alignment":5,"bounds":"none",)"
                     R"("bounds_alignment":0,"bounds_width":0,"bounds_height":0,"crop_left":0,"crop_top":0,)"
                     R"("crop_right":0,"crop_bottom":0}})",
                     x, y);
}

struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Pixel&) const = default;
};

// The composed program's pixel at (x, y), read on the window's thread.
std::optional<Pixel> program_pixel(async::Runtime& runtime, async::WindowLoop& loop, std::uint32_t x, std::uint32_t y) {
  auto read = [x, y](studio::StudioState& s) -> std::optional<Pixel> {
    if (!s.stage) return std::nullopt;
    auto engine = studio::running_engine(*s.stage);
    if (!engine || !*engine) return std::nullopt;
    auto picture = (*engine)->program_picture();
    if (!picture || x >= picture->width || y >= picture->height) return std::nullopt;
    const auto at = (static_cast<std::size_t>(y) * picture->width + x) * 4;
    return Pixel{picture->bytes[at], picture->bytes[at + 1], picture->bytes[at + 2]};
  };
  auto answer = async::block_on(runtime.executor(), studio::run_studio_task(loop, std::move(read)));
  if (!answer || !*answer) return std::nullopt;
  return **answer;
}

struct Spread {
  double median = 0, p99 = 0;
};
Spread spread(std::vector<double> v) {
  std::ranges::sort(v);
  return {v[v.size() / 2], v[v.size() * 99 / 100]};
}

}  // namespace

int main() {
  const std::string modules = server::testing::node_modules();
  if (modules.empty()) return 1;
  auto studio = bench::open_bench_studio(
      "routes", [](const std::filesystem::path&) { return std::string(R"({"width":1920,"height":1080,"fps":30})"); }, 4);
  if (!studio) return 1;
  auto& runtime = *studio->runtime;
  auto& window = studio->window;

  server::ServerConfig config;
  config.port = 0;
  auto drains = std::make_shared<async::Semaphore>(server::kLingeringDrains);
  auto started = async::block_on(runtime.executor(), server::run_local_server(config, studio->engine, drains, {}));
  if (!started || !*started) return 1;
  const server::RunningServer ours = std::move(**started);
  const std::string token = ours.shared->sessions.token();
  const std::string base = fmt::format("http://127.0.0.1:{}/api/v1", ours.port);
  const std::string auth = "-H 'Authorization=Bearer " + token + "'";

  const double fallback = autocannon_rps(modules, base + "/bench", auth);
  const double floor = autocannon_rps(modules, base + "/studio/engine/preview/pause", auth);
  const double read = autocannon_rps(modules, base + "/studio/engine/scenes/Scene%200/items", auth);
  const double edit = autocannon_rps(
      modules, base + "/studio/engine/scenes/Scene%200/items/2/box",
      auth + " -m PUT -H 'Content-Type=application/json' -b '{\"x\":170,\"y\":97,\"w\":200,\"h\":120}'");
  fmt::print("{:<52} {:>10}\n", "route", "req/s");
  fmt::print("{:<52} {:>10.0f}\n", "baseline: small JSON answer (API fallback)", fallback);
  fmt::print("{:<52} {:>10.0f}  ratio {:.2f}\n", "the window's thread alone: preview pause read", floor,
             floor / fallback);
  fmt::print("{:<52} {:>10.0f}  ratio {:.2f}\n", "Studio read: a scene's 10 items", read, read / fallback);
  fmt::print("{:<52} {:>10.0f}  ratio {:.2f}\n", "Studio edit: an item's box", edit, edit / fallback);

  // "Colour 8" (item 9 of Scene 0, 200 x 180, only the text above it) moved between
  // two places; its centre's colour read where it went.
  const auto colour = program_pixel(runtime, window->loop, 1360 + 100, 776 + 90);
  if (!colour) return 1;
  const int places[2][2] = {{100, 600}, {700, 300}};
  constexpr int kMoves = 60;
  std::vector<double> through_route, straight;
  server::testing::RawClient client(ours.port);
  for (int i = 0; i < kMoves; ++i) {
    const auto [x, y] = places[i % 2];
    const auto body = transform_body(x, y);
    const auto t = Clock::now();
    client.send(fmt::format("PUT /api/v1/studio/engine/scenes/Scene%200/items/9/transform HTTP/1.1\r\nHost: "
                            "127.0.0.1:{}\r\nAuthorization: Bearer {}\r\nContent-Type: application/json\r\n"
                            "Content-Length: {}\r\n\r\n{}",
                            ours.port, token, body.size(), body));
    if (!read_answer(client)) return 1;
    while (program_pixel(runtime, window->loop, x + 100, y + 90) != colour) {
      if (Clock::now() - t > 5s) return 1;
    }
    through_route.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  for (int i = 0; i < kMoves; ++i) {
    const auto [x, y] = places[i % 2];
    const auto t = Clock::now();
    auto move = [x, y](studio::StudioState& s) {
      studio::ItemBox box;
      box.x = static_cast<float>(x);
      box.y = static_cast<float>(y);
      box.alignment = 5;
      return studio::run_scene_edit(s, studio::command::SetItemTransform{"Scene 0", 9, box}).has_value();
    };
    (void)async::block_on(runtime.executor(), studio::run_studio_task(window->loop, std::move(move)));
    while (program_pixel(runtime, window->loop, x + 100, y + 90) != colour) {
      if (Clock::now() - t > 5s) return 1;
    }
    straight.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  const auto a = spread(through_route);
  const auto b = spread(straight);
  fmt::print("item transform, request to the composed picture showing it: median {:.2f} ms, p99 {:.2f} ms\n", a.median,
             a.p99);
  fmt::print("  baseline, the same edit straight on the window's thread: median {:.2f} ms, p99 {:.2f} ms "
             "(ratio {:.2f})\n",
             b.median, b.p99, a.median / b.median);

  bench::close_bench_studio(*studio);
  return 0;
}
