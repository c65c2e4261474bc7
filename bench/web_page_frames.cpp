// A web page source at 1080p30: pictures a second reaching the engine input, and
// the program's own CPU for them (acknowledging, decoding PNG, handing on),
// against the browser's own screencast rate on the same page, where the frames
// are acknowledged and nothing more.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "studio/services/page_browser.hpp"
#include "studio/services/web_page_source.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {
namespace {

using Clock = std::chrono::steady_clock;
// Both benchmarks count over this same stretch, and only from the first picture on, so starting
// the browser isn't in the figures.
constexpr auto kRun = std::chrono::seconds(5);

// The process id in the folder's name keeps two runs at once apart, and the caller removes the
// folder. The stream is a temporary, so the page is written and closed before the path is
// returned. x stays below 1500, so the 400 px box ends before 1900 and never leaves the 1920 px
// page.
std::filesystem::path page() {
  const auto dir = std::filesystem::temp_directory_path() / ("corvalith-bench-page-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "moving.html") << R"(<!doctype html><body style="margin:0;background:#203040">
<div id="b" style="position:absolute;top:300px;width:400px;height:400px;background:#e04020"></div>
<script>let x = 0; (function f() { x = (x + 9) % 1500; b.style.left = x + 'px'; requestAnimationFrame(f); })();</script>
</body>)";
  return dir;
}

// User and system time of all this process's threads together; child processes aren't in it.
double cpu_seconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

WebPageConfig config(const std::filesystem::path& dir) {
  return WebPageConfig{"file://" + (dir / "moving.html").string(), "", 1920, 1080, 30};
}

void BM_WebPageSource1080p30(benchmark::State& state) {
  const auto dir = page();
  for (auto _ : state) {
    auto input = std::make_shared<ziroraraz::ExternalFeed>();
    // The thread gets a copy of the job, but the copy shares the channel, so closing it from here
    // reaches the running source.
    WebPageJob job{"/usr/bin/chromium", config(dir), std::make_shared<WebPageChannel>(),
                   std::make_shared<FeedTarget>(input), std::make_shared<std::atomic<bool>>(false), dir};
    std::thread t([job] { run_web_page(job); });
    // Warm up until the first picture, then count.
    while (input->progress().delivered == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Pictures from the warm-up are subtracted: 3 delivered here and 153 at the end give 150 over
    // 5 s, 30 a second.
    const auto first = input->progress().delivered;
    const double cpu0 = cpu_seconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(kRun);
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["pictures_per_s"] = static_cast<double>(input->progress().delivered - first) / secs;
    // 100 means one core kept busy, so work on several threads can go above it.
    state.counters["cpu_percent"] = 100.0 * (cpu_seconds() - cpu0) / secs;
    job.commands->close();
    t.join();
  }
  std::filesystem::remove_all(dir);
}

void BM_BrowserScreencast1080p(benchmark::State& state) {
  const auto dir = page();
  for (auto _ : state) {
    auto session = start_page_browser("/usr/bin/chromium", config(dir), dir);
    if (!session) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    std::uint64_t frames = 0;
    double cpu0 = 0;
    Clock::time_point t0;
    bool counting = false;
    // t0 means nothing until the first frame sets it, so `counting` has to be tested first.
    const auto until = [&] { return counting && Clock::now() - t0 >= kRun; };
    while (!until()) {
      auto m = read_devtools_message(*session, std::chrono::milliseconds(100));
      if (!m) break;
      if (!*m) continue;
      // Replies to commands carry no method, so the key may be absent; they and other events are
      // passed over.
      const auto method = (*m)->find("method");
      if (method == (*m)->end() || *method != "Page.screencastFrame") continue;
      // The browser holds back further frames while sent ones go unacknowledged, so each frame's
      // own number goes back at once, the first one's too.
      json::Value ack = json::Value::object();
      ack["sessionId"] = (**m)["params"]["sessionId"];
      (void)send_devtools_command(*session, "Page.screencastFrameAck", std::move(ack));
      // The first frame only starts the clocks. Leaving it out of the count makes `frames` the
      // number of intervals: 151 received over 5 s give 30 a second.
      if (!counting) {
        counting = true;
        t0 = Clock::now();
        cpu0 = cpu_seconds();
      } else {
        ++frames;
      }
    }
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["frames_per_s"] = static_cast<double>(frames) / secs;
    state.counters["cpu_percent"] = 100.0 * (cpu_seconds() - cpu0) / secs;
  }
  std::filesystem::remove_all(dir);
}

// One iteration already lasts the whole run, and a further one would overwrite the counters.
BENCHMARK(BM_WebPageSource1080p30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BrowserScreencast1080p)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace corvalith::studio

BENCHMARK_MAIN();
