// One 6 Mb/s stream (H.264 720p30 and AAC, made by FFmpeg's test sources)
// carried by the media hub to 4 RTMP destinations on loopback, each an
// `ffmpeg -listen 1` server: the tags are pushed into the hub at their own
// pace, as an encoder hands them over, and 4 readers send them on with the
// RTMP client. Then 4 `ffmpeg -re -i clip.flv -c copy -f flv` relays of the
// same clip to 4 more such servers, the baseline. Printed: CPU of our process
// and of the relays together (the servers are not counted on either side),
// their ratio (goal: at most 0.25), resident memory, and the time from a
// tag's push into the hub to its receipt by a reader and to its write on the
// socket (goal: under one frame, 33 ms).
//
//   bench_golive_hub_relay [--seconds S]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "bench/process_usage.hpp"
#include "bench/rtmp_receiver.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/push/test_publisher.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/hub_waiting.hpp"
#include "golive/testing/peers.hpp"

// Sends one clip at its natural pace, first through the in-process hub and then through relay
// processes, one half after the other so that they don't compete for the processor. In the first
// half main pushes the tags while one run_destination task for each receiver reads its own hub
// subscription and publishes over RTMP. The push time of a video tag is stored before the tag
// enters the hub, and the destinations look it up to work out their delays. They merge these into
// the shared Delays when they finish, and main reads them only after the runtime's block has
// ended.
extern char** environ;

namespace {

using namespace corvalith;
using namespace corvalith::golive;
using Clock = std::chrono::steady_clock;
using namespace bench;

constexpr int kDestinations = 4;

// Filled by each destination once, at its end. One that fails returns before that, so its samples
// are missing from the percentiles.
struct Delays {
  std::mutex lock;
  std::vector<double> received_ms;
  std::vector<double> written_ms;
};

// Push time of each video tag, by its time stamp.
struct PushTimes {
  std::mutex lock;
  std::vector<std::pair<std::uint32_t, Clock::time_point>> at;
  // Searches from the newest entry back, since a reader that keeps up asks for a tag pushed
  // moments ago. If a time stamp occurs twice, the later push is found.
  std::optional<Clock::time_point> find(std::uint32_t ts) {
    std::lock_guard g(lock);
    for (auto it = at.rbegin(); it != at.rend(); ++it) {
      if (it->first == ts) return it->second;
    }
    return std::nullopt;
  }
};

// Connects, sends the headers, then forwards hub messages until the stream ends. Any failure on
// the way returns its text, which run_destination prints and counts.
async::Task<std::expected<void, std::string>> destination(int port, HubSubscription sub, PushTimes& pushes,
                                                          Delays& delays) {
  auto target = parse_rtmp_server_url(fmt::format("rtmp://127.0.0.1:{}/live", port));
  if (!target) co_return std::unexpected(std::string("bad address"));
  auto c = co_await testing::publish_to(*target, "key");
  if (!c) co_return std::unexpected(c.error());
  // Codec headers the subscription already carries must go out before the frames that need them.
  // Type 9 is video and 8 is audio, as in FLV.
  if (sub.video_header) {
    auto sent = co_await testing::send_tag(*c, 9, 0, view_of(sub.video_header));
    if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
  }
  if (sub.audio_header) {
    auto sent = co_await testing::send_tag(*c, 8, 0, view_of(sub.audio_header));
    if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
  }
  std::vector<double> received;
  std::vector<double> written;
  for (;;) {
    auto next = testing::next_hub_message(sub);
    const auto got = co_await std::move(next);
    if (!got) break;
    const HubMessage& m = *got;
    if (std::holds_alternative<hub_message::End>(m)) break;
    if (const auto* v = std::get_if<hub_message::Video>(&m)) {
      const auto pushed = pushes.find(v->ts_ms);
      // Taken before the send, so the first delay is the hub's alone and the second adds the
      // write. Pushed at 100.0 ms, received at 100.2 and written by 100.5, a tag gives 0.2 and
      // 0.5.
      const auto now = Clock::now();
      auto sent = co_await testing::send_tag(*c, 9, v->ts_ms, view_of(v->tag));
      if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
      if (pushed) {
        received.push_back(std::chrono::duration<double, std::milli>(now - *pushed).count());
        written.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *pushed).count());
      }
    } else if (const auto* a = std::get_if<hub_message::Audio>(&m)) {
      // Audio is sent but not timed, as main records push times for video only.
      auto sent = co_await testing::send_tag(*c, 8, a->ts_ms, view_of(a->tag));
      if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
    }
  }
  rtmp::ClientResult finish = c->session.finish_publishing();
  auto send_finish = send_session_result(*c, std::move(finish));
  (void)co_await std::move(send_finish);
  co_await close_push_stream(std::move(c->stream));
  // Locked after the last co_await, so the mutex is never held while the coroutine is suspended.
  std::lock_guard g(delays.lock);
  delays.received_ms.insert(delays.received_ms.end(), received.begin(), received.end());
  delays.written_ms.insert(delays.written_ms.end(), written.begin(), written.end());
  co_return std::expected<void, std::string>{};
}

// Lowers running on success and failure alike, or main would wait for ever. It does so last, when
// a failure has already been counted.
async::Task<void> run_destination(int port, HubSubscription sub, PushTimes& pushes, Delays& delays,
                                  std::atomic<int>& failures, std::atomic<int>& running) {
  auto task = destination(port, std::move(sub), pushes, delays);
  auto done = co_await std::move(task);
  if (!done) {
    fmt::print(stderr, "destination: {}\n", done.error());
    ++failures;
  }
  --running;
}

struct Percentiles {
  double mean = 0, p50 = 0, p99 = 0, max = 0;
};
// Takes a copy because it sorts; no samples give all zeros.
Percentiles percentiles(std::vector<double> v) {
  Percentiles p;
  if (v.empty()) return p;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  p.mean = sum / static_cast<double>(v.size());
  p.p50 = v[v.size() / 2];
  // 300 samples give index 297. With 100 or fewer this is the last element, so p99 equals max.
  p.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  p.max = v.back();
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--seconds") seconds = std::atoi(argv[i + 1]);
  }
  const testing::TempFolder folder("bench-hub-relay");
  // The file for FFmpeg and the tags for the hub both come from these bytes, so both halves carry
  // the same stream.
  const Bytes clip_bytes =
      testing::make_test_clip({.seconds = seconds, .width = 1280, .height = 720, .fps = 30, .video_kbps = 6000});
  if (clip_bytes.empty()) {
    fmt::print(stderr, "FFmpeg didn't make the clip\n");
    return 1;
  }
  const auto clip_path = folder / "clip.flv";
  {
    // The block closes the file, so all of it is written out before a relay opens it.
    std::ofstream out(clip_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(clip_bytes.data()), static_cast<std::streamsize>(clip_bytes.size()));
  }
  const auto tags = testing::read_flv_tags(clip_bytes);
  // 7,500,000 bytes over 10 s, for example, print as 6.00 Mb/s.
  fmt::print("clip: {} s, {} tags, {:.2f} Mb/s\n", seconds, tags.size(),
             static_cast<double>(clip_bytes.size()) * 8 / 1e6 / seconds);

  // Ours.
  std::vector<Receiver> ours_rx;
  for (int i = 0; i < kDestinations; ++i) ours_rx.push_back(start_receiver());
  // Read when the clip and its tags are already in memory, so the growth printed later doesn't
  // include them.
  const double rss_before = resident_mib("VmRSS:");
  double rss_peak = rss_before;
  PushTimes pushes;
  Delays delays;
  std::atomic<int> failures{0};
  double ours_cpu = 0;
  {
    async::Runtime runtime({.workers = 2});
    auto hub = new_media_hub();
    hub_begin_stream(*hub);
    // Starts at the full count and not at zero, so the wait below can't end before the tasks have
    // begun.
    std::atomic<int> running{kDestinations};
    for (const auto& r : ours_rx) {
      // Each subscription is made here, before the first push, so a destination still connecting
      // has its place in the stream.
      async::spawn(runtime.executor(), "bench destination",
                   run_destination(r.port, subscribe_hub(*hub), pushes, delays, failures, running));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the destinations connect
    // Read after the pause, so connecting is mostly left out of the CPU time.
    const double cpu_start = self_cpu();
    const auto start = Clock::now();
    std::size_t n = 0;
    for (const auto& t : tags) {
      // Each tag is due at a fixed offset from start, so delays don't add up: the tag stamped 1000
      // is due one second in, however long earlier pushes took.
      std::this_thread::sleep_until(start + std::chrono::milliseconds(t.timestamp));
      if (t.type == 9) {
        {
          // Recorded before the push, because a reader may look the time up as soon as the hub has
          // the tag. The inner block frees the lock before the hub is called.
          std::lock_guard g(pushes.lock);
          pushes.at.emplace_back(t.timestamp, Clock::now());
        }
        hub_push_video_tag(*hub, t.timestamp, share_bytes(t.body));
      } else if (t.type == 8) {
        hub_push_audio_tag(*hub, t.timestamp, share_bytes(t.body));
      }
      // Only every 64th tag, to keep the reading of memory from weighing on the CPU time being
      // measured.
      if (++n % 64 == 0) rss_peak = std::max(rss_peak, resident_mib("VmRSS:"));
    }
    // This is what ends the destinations' loops and so lets running fall to zero.
    hub_end_stream(*hub);
    while (running.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Read once all destinations are done, so their last sends are counted.
    ours_cpu = self_cpu() - cpu_start;
  }
  for (const auto& r : ours_rx) (void)wait_child(r.pid);

  // The baseline: 4 FFmpeg relays of the same file, paced by -re.
  std::vector<Receiver> base_rx;
  for (int i = 0; i < kDestinations; ++i) base_rx.push_back(start_receiver());
  std::vector<pid_t> relays;
  for (const auto& r : base_rx) {
    // With -c copy nothing is encoded again, so a relay, like the hub, only passes the tags on.
    relays.push_back(spawn_quiet({"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-i", clip_path.string(),
                                  "-c", "copy", "-f", "flv", fmt::format("rtmp://127.0.0.1:{}/live/key", r.port)}));
  }
  double relay_cpu = 0;
  double relay_rss = 0;
  int relay_failures = 0;
  for (pid_t p : relays) {
    const auto e = wait_child(p);
    relay_cpu += e.cpu_s;
    // Adds up each relay's own peak, so the sum can exceed what they held at one moment.
    relay_rss += e.maxrss_mib;
    if (e.status != 0) ++relay_failures;
  }
  for (const auto& r : base_rx) (void)wait_child(r.pid);

  const auto received = percentiles(delays.received_ms);
  const auto written = percentiles(delays.written_ms);
  fmt::print("\n{:<44} {:>12} {:>12}\n", "", "ours (hub)", "4 ffmpeg");
  fmt::print("{:<44} {:>12.3f} {:>12.3f}\n", "CPU seconds", ours_cpu, relay_cpu);
  // 0.5 CPU seconds over a 10 s clip are 5% of one core.
  fmt::print("{:<44} {:>11.1f}% {:>11.1f}%\n", "CPU of one core", 100 * ours_cpu / seconds, 100 * relay_cpu / seconds);
  fmt::print("{:<44} {:>12.1f} {:>12.1f}\n", "resident MiB (ours: growth over the run)", rss_peak - rss_before,
             relay_rss);
  fmt::print("{:<44} {:>12} {:>12}\n", "failed destinations", failures.load(), relay_failures);
  fmt::print("CPU ratio ours / ffmpeg relays: {:.3f} (goal: at most 0.25)\n", relay_cpu > 0 ? ours_cpu / relay_cpu : 0.0);
  fmt::print("push to reader receipt, ms: mean {:.3f}  p50 {:.3f}  p99 {:.3f}  max {:.3f}\n", received.mean,
             received.p50, received.p99, received.max);
  fmt::print("push to socket write, ms:   mean {:.3f}  p50 {:.3f}  p99 {:.3f}  max {:.3f} (goal: under 33.3)\n",
             written.mean, written.p50, written.p99, written.max);
  // Only failed destinations or relays change the exit code; a missed goal is visible in the
  // printout alone.
  return failures.load() == 0 && relay_failures == 0 ? 0 : 1;
}
