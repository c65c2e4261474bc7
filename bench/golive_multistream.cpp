// Multistream from one encode against one encode per destination. Ours: one
// FFmpeg encoder (H.264 720p30 at 6 Mb/s and AAC from its test sources)
// publishes into the local ingest, and 4 RTMP destination supervisors carry
// its hub to 4 `ffmpeg -listen 1` servers on loopback. The baseline: 4 FFmpeg
// encoders of the same picture, each publishing to its own such server, as
// separate outputs that don't share their encode. Printed: CPU seconds and
// peak memory of each side (the servers are not counted on either side) and
// the ratio ours / baseline.
//
//   bench_golive_multistream [--seconds S]
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "bench/process_usage.hpp"
#include "bench/rtmp_receiver.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/push/destination_supervisor.hpp"
#include "golive/testing/peers.hpp"

namespace {

using namespace corvalith;
using namespace corvalith::golive;
using namespace bench;

constexpr int kDestinations = 4;

std::vector<std::string> encoder_args(int seconds, const std::string& output) {
  return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
          "testsrc2=size=1280x720:rate=30", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
          "-t", std::to_string(seconds), "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency",
          "-pix_fmt", "yuv420p", "-g", "60", "-b:v", "6000k", "-maxrate", "6000k", "-bufsize", "12000k",
          "-c:a", "aac", "-b:a", "160k", "-f", "flv", output};
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--seconds") seconds = std::atoi(argv[i + 1]);
  }

  // Ours: one encode, its hub shared by 4 destinations.
  std::vector<Receiver> ours_rx;
  for (int i = 0; i < kDestinations; ++i) ours_rx.push_back(start_receiver());
  const double rss_before = resident_mib("VmRSS:");
  double rss_peak = rss_before;
  double ours_cpu = 0;
  Ended encoder;
  int live_seen = 0;
  {
    async::Runtime runtime({.workers = 2});
    auto hub = new_media_hub();
    auto server = bind_ingest_server(runtime.executor(), 0, "key", hub);
    if (!server) {
      fmt::print(stderr, "the ingest didn't open\n");
      return 1;
    }
    const std::string ingest = ingest_rtmp_url(server->listener) + "/key";
    auto [ingest_stop, ingest_stop_rx] = async::watch(false);
    async::spawn(runtime.executor(), "ingest", ingest_accept_loop(std::move(*server), std::move(ingest_stop_rx)));
    auto [stop, stop_rx] = async::watch(false);
    std::vector<StatusReader> statuses;
    for (const auto& r : ours_rx) {
      auto [status, status_rx] = new_destination_status();
      statuses.push_back(status_rx);
      PushDestination d{.id = fmt::format("d{}", r.port),
                        .main = *parse_rtmp_server_url(fmt::format("rtmp://127.0.0.1:{}/live", r.port)),
                        .stream_key = "key"};
      async::spawn(runtime.executor(), "destination",
                   destination_supervisor(std::move(d), hub, std::move(status), stop_rx, std::nullopt));
    }
    const double cpu_start = self_cpu();
    const pid_t encode = spawn_quiet(encoder_args(seconds, ingest));
    std::thread sampler([&] {
      for (int i = 0; i < seconds * 10 + 50; ++i) {
        rss_peak = std::max(rss_peak, resident_mib("VmRSS:"));
        int live = 0;
        for (auto& s : statuses) live += std::holds_alternative<destination_state::Live>(s.get().state) ? 1 : 0;
        live_seen = std::max(live_seen, live);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    encoder = wait_child(encode);
    sampler.join();
    ours_cpu = self_cpu() - cpu_start;
    stop.send(true);
    ingest_stop.send(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  for (const auto& r : ours_rx) (void)wait_child(r.pid);

  // The baseline: one encode per destination.
  std::vector<Receiver> base_rx;
  for (int i = 0; i < kDestinations; ++i) base_rx.push_back(start_receiver());
  std::vector<pid_t> encoders;
  for (const auto& r : base_rx) encoders.push_back(spawn_quiet(encoder_args(seconds, fmt::format("rtmp://127.0.0.1:{}/live/key", r.port))));
  double base_cpu = 0, base_rss = 0;
  int base_failures = 0;
  for (pid_t p : encoders) {
    const auto e = wait_child(p);
    base_cpu += e.cpu_s;
    base_rss += e.maxrss_mib;
    base_failures += e.status == 0 ? 0 : 1;
  }
  for (const auto& r : base_rx) (void)wait_child(r.pid);

  const double ours_total = ours_cpu + encoder.cpu_s;
  const double ours_memory = rss_peak - rss_before + encoder.maxrss_mib;
  fmt::print("\n{:<48} {:>14} {:>14}\n", "", "ours (1 encode)", "4 encodes");
  fmt::print("{:<48} {:>14.2f} {:>14.2f}\n", "CPU seconds (the encoder's included)", ours_total, base_cpu);
  fmt::print("{:<48} {:>14.2f} {:>14}\n", "  of which the 4 destinations and the ingest", ours_cpu, "-");
  fmt::print("{:<48} {:>14.1f} {:>14.1f}\n", "peak memory MiB (ours: growth + encoder)", ours_memory, base_rss);
  fmt::print("{:<48} {:>14} {:>14}\n", "destinations live at once", live_seen, kDestinations - base_failures);
  fmt::print("CPU ratio ours / baseline: {:.3f}; memory ratio: {:.3f}\n", base_cpu > 0 ? ours_total / base_cpu : 0.0,
             base_rss > 0 ? ours_memory / base_rss : 0.0);
  return live_seen == kDestinations && encoder.status == 0 && base_failures == 0 ? 0 : 1;
}
