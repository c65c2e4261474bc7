// The time from a main RTMP server's drop to its backup receiving frames. An
// RTMP destination with the product's retry settings (first retry 1 s, at
// most 30 s) streams a looping clip to its main server, an `ffmpeg -listen 1`
// server on loopback; 2 s after going live the main server is killed, and
// the clock runs until the backup (the local ingest, whose hub counts what
// arrives) receives its first picture. Ten drops; printed: each time, the
// median and the largest. No baseline runs beside it: OBS Studio 29 has no
// backup server to switch to, it reconnects to the one it has.
//
//   bench_golive_backup_switch [--drops N]
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "bench/process_usage.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/push/destination_supervisor.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/hub_waiting.hpp"
#include "golive/testing/peers.hpp"

namespace {

using namespace corvalith;
using namespace corvalith::golive;
using Clock = std::chrono::steady_clock;

// The instant the first picture arrives in the hub's next stream.
async::Task<void> first_picture(HubSubscription sub, std::atomic<std::int64_t>& at_ns) {
  for (;;) {
    auto next = testing::next_hub_message(sub);
    const auto got = co_await std::move(next);
    if (!got) co_return;
    if (const auto* v = std::get_if<hub_message::Video>(&*got); v && v->keyframe) {
      at_ns = Clock::now().time_since_epoch().count();
      co_return;
    }
  }
}

template <typename Ok>
bool eventually(Ok ok, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!ok() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return ok();
}

}  // namespace

int main(int argc, char** argv) {
  int drops = 10;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--drops") drops = std::atoi(argv[i + 1]);
  }
  const auto tags = testing::read_flv_tags(testing::make_test_clip({.seconds = 2}));
  if (tags.empty()) {
    fmt::print(stderr, "FFmpeg didn't make the clip\n");
    return 1;
  }
  async::Runtime runtime({.workers = 2});
  auto backup_hub = new_media_hub();
  auto server = bind_ingest_server(runtime.executor(), 0, "key", backup_hub);
  if (!server) return 1;
  const std::string backup_url = ingest_rtmp_url(server->listener);
  auto [ingest_stop, ingest_stop_rx] = async::watch(false);
  async::spawn(runtime.executor(), "ingest", ingest_accept_loop(std::move(*server), std::move(ingest_stop_rx)));

  std::vector<double> times_ms;
  for (int round = 0; round < drops; ++round) {
    const auto port = testing::free_port();
    const pid_t main_server = bench::spawn_quiet({"ffmpeg", "-hide_banner", "-loglevel", "error", "-listen", "1", "-i",
                                                  fmt::format("rtmp://127.0.0.1:{}/live/key", port), "-c", "copy",
                                                  "-f", "null", "-"});
    testing::wait_for_listen_socket(port);
    auto hub = new_media_hub();
    auto [status, status_rx] = new_destination_status();
    auto [stop, stop_rx] = async::watch(false);
    PushDestination d{.id = "bench",
                      .main = *parse_rtmp_server_url(fmt::format("rtmp://127.0.0.1:{}/live", port)),
                      .stream_key = "key",
                      .backup = *parse_rtmp_server_url(backup_url)};
    auto task = async::spawn_abortable(runtime.executor(), "destination",
                                       destination_supervisor(std::move(d), hub, std::move(status), stop_rx, std::nullopt));
    testing::begin_clip_stream(*hub, tags);
    std::optional<testing::ClipPlayer> player;
    player.emplace(hub, tags, 0);
    const bool live = eventually([&] { return std::holds_alternative<destination_state::Live>(status_rx.get().state); },
                                 std::chrono::seconds(10));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::atomic<std::int64_t> arrived{0};
    async::spawn(runtime.executor(), "backup watch", first_picture(subscribe_hub(*backup_hub), arrived));
    const auto dropped = Clock::now();
    ::kill(main_server, SIGKILL);
    (void)bench::wait_child(main_server);
    const bool switched = live && eventually([&] { return arrived.load() != 0; }, std::chrono::seconds(60));
    if (switched) {
      const auto at = Clock::time_point(Clock::duration(arrived.load()));
      times_ms.push_back(std::chrono::duration<double, std::milli>(at - dropped).count());
      fmt::print("drop {}: {:.0f} ms\n", round + 1, times_ms.back());
    } else {
      fmt::print("drop {}: the backup received nothing within 60 s\n", round + 1);
    }
    stop.send(true);
    (void)task.wait_until_finished(std::chrono::seconds(5));
    player.reset();
    hub_end_stream(*hub);
    eventually([&] { return !backup_hub->stream_state().get().active; }, std::chrono::seconds(5));
  }
  ingest_stop.send(true);
  if (times_ms.empty()) return 1;
  std::sort(times_ms.begin(), times_ms.end());
  fmt::print("main server drop to the backup's first picture over {} drops: median {:.0f} ms, largest {:.0f} ms\n",
             times_ms.size(), times_ms[times_ms.size() / 2], times_ms.back());
  return static_cast<int>(times_ms.size()) == drops ? 0 : 1;
}
