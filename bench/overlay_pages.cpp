// The overlay page in headless Chromium over the real server: from
// enqueue_alert to the alert's first painted frame as Chromium's own element
// timing reports it (median and p99 over 100 alerts), beside a bare page on
// the same socket that only writes each alert's title; the browser's CPU
// while the overlay is idle and while an alert plays; the page's heap and
// DOM after 100 and after 1,000 alerts.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "bench/bench_server.hpp"
#include "bench/ratio_reporter.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/engine.hpp"
#include "server/testing/peers.hpp"
#include "store/tables/design/overlays.hpp"

namespace {

using namespace corvalith;

// One benchmark with a single iteration starts the server, makes an overlay and steers a browser
// through a Node child process, with one command or report per line. Its phases build on each
// other: 100 alerts are timed on both pages, the bare page is closed, the run goes on to 1,000
// alerts with heap readings on the way, and the CPU is read idle and then playing. Alerts go
// straight into the engine's queue, and a paint report is matched to its alert by id. The figures
// gather in a map that is printed once the loop is over.
constexpr int kMeasured = 100;
constexpr int kLongRun = 1000;

// Wall-clock time, because it is subtracted from paint times that another process reports; a
// steady clock has no epoch in common with the browser.
double unix_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The browser driver, spoken to line by line.
class Driver {
 public:
  // The first pipe feeds the child's input and the second carries its output. Close-on-exec
  // matters: a child that kept the write end of its own input would never see it end. If a pipe
  // can't be made, both streams stay null and reading gives empty lines, which the benchmark takes
  // as a browser that did not start.
  explicit Driver(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      // execvp finds the end of the arguments by this null.
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
  }
  // Asks the driver to quit, closes both pipes and only then waits, so the child is gone and
  // reaped before the benchmark goes on.
  ~Driver() {
    if (to_) {
      std::fputs("quit\n", to_);
      std::fclose(to_);
    }
    if (from_) std::fclose(from_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  void send(const std::string& line) {
    std::fputs((line + "\n").c_str(), to_);
    // A stream on a pipe is buffered in full, so without the flush the command would stay here
    // while both sides wait.
    std::fflush(to_);
  }
  // An empty result means the end of the output, but a blank line looks the same. The line end is
  // cut off, and a line longer than the buffer arrives in pieces.
  std::string line() {
    char buf[4096];
    if (!from_ || !std::fgets(buf, sizeof buf, from_)) return {};
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    if (std::getenv("CORVALITH_BENCH_TRACE")) std::fprintf(stderr, "driver: %s\n", s.c_str());
    return s;
  }
  // The next line that starts with `word`.
  std::string next(std::string_view word) {
    // Lines that don't match are thrown away, so replies have to be asked for in the order they
    // come; waiting for "heap" also drops paint reports still in the pipe.
    for (std::string s = line(); !s.empty(); s = line()) {
      if (s.starts_with(word)) return s;
    }
    return {};
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// Chromium reports no paint of an element while it is see-through, so the
// measured alerts come in without an entrance: their first frame shows the text.
core::RenderedAlert sample_alert(int n, std::uint32_t duration_ms) {
  core::RenderedAlert a;
  a.alert_id = fmt::format("bench-{}", n);
  a.kind = "follow";
  a.title = fmt::format("Viewer {} followed!", n);
  a.duration_ms = duration_ms;
  a.anim = core::Anim{core::AnimIn::None, core::AnimOut::Fade, core::TextAnim::None, core::TextLoop::None, 0, 350, 0};
  return a;
}

// The alert whose playing costs are measured: a design look with its
// entrance, text animation, loop, impact and particles.
core::RenderedAlert designed_alert(int n, std::uint32_t duration_ms) {
  core::RenderedAlert a = sample_alert(n, duration_ms);
  core::AlertDesignView view;
  view.look.anim = core::Anim{core::AnimIn::Pop, core::AnimOut::Fade, core::TextAnim::Wave, core::TextLoop::Float, 400, 350, 150};
  view.look.motion.idle = core::IdleEffect::Float;
  view.look.duration_ms = duration_ms;
  // The parts together spell the plain title; for 1001 they are "Viewer 1001" and " followed!".
  view.title_parts = {{fmt::format("Viewer {}", n), true}, {" followed!", false}};
  view.intensity = 1.5f;
  a.design = std::move(view);
  return a;
}

// Enqueues the alert at the front, ending the one on screen: it shows at once.
void enqueue(async::Runtime& runtime, engine::Engine& engine, core::RenderedAlert alert) {
  // Blocks until the change has been made. The alert is moved out of the lambda, which has to be
  // mutable for that and is good for one call.
  async::block_on(runtime.executor(), engine::apply_alert_queue_change(engine, [alert = std::move(alert)](core::AlertQueue& q, std::int64_t now) mutable {
    return core::enqueue_alert(q, std::move(alert), 0, true, now);
  }));
}

// Picks the nearest rank from a sorted copy, without interpolation. With 100 values, 0.99 gives
// 0.99 * 99 + 0.5 = 98.51 and so index 98, the second largest; 0.5 gives index 50. No values give
// 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void overlay_alert_to_paint(benchmark::State& state) {
  const std::string modules = server::testing::node_modules();
  const std::string browser = server::testing::chromium();
  if (modules.empty() || browser.empty()) {
    state.SkipWithError("the npm peers or Chromium are missing");
    return;
  }
  std::string where = server::testing::run_command("command -v " + browser).output;
  while (!where.empty() && where.back() == '\n') where.pop_back();
  async::Runtime runtime;
  auto bench_server = bench::start_bench_server(runtime, "overlay");
  if (!bench_server) {
    state.SkipWithError("the server did not start");
    return;
  }
  const auto& engine = bench_server->engine;
  auto overlay = store::create_overlay(engine->store(), "Bench", core::OverlayPreset::AlertsOnly);
  if (!overlay) {
    state.SkipWithError("the overlay was not made");
    return;
  }
  const std::string url = fmt::format("http://127.0.0.1:{}/o/{}/", bench_server->server.port, overlay->token);

  // Stays empty when the iteration breaks off early, and then nothing is printed below.
  std::map<std::string, double> counters;
  for (auto _ : state) {
    ::setenv("NODE_PATH", modules.c_str(), 1);
    // The last argument says whether this runs as root, where Chromium refuses to start with its
    // sandbox on.
    Driver driver({"node", server::testing::node_script("overlay/overlay_bench.js"), url, where, ::geteuid() == 0 ? "1" : "0"});
    if (driver.next("ready").empty()) {
      state.SkipWithError("the browser did not start");
      break;
    }
    std::vector<double> ours, bare;
    // Shows one alert and waits for its first paint, on both pages when measuring and on the
    // overlay alone otherwise, which is why the bare page then counts as seen from the start.
    // False means that the driver's output ended.
    auto one = [&](int n, bool measure) {
      const double t0 = unix_ms();
      enqueue(runtime, *engine, sample_alert(n, 1000));
      const std::string id = fmt::format("bench-{}", n);
      bool seen_ours = false, seen_bare = !measure;
      while (!seen_ours || !seen_bare) {
        const std::string l = driver.next("paint ");
        if (l.empty()) return false;
        char page[8], alert[64];
        double at = 0;
        // The widths leave room for the closing zero in both buffers. Reports of other alerts are
        // skipped by their id. A line "paint ours bench-7 5023.4" with a start of 5000.0 gives
        // 23.4 ms.
        if (std::sscanf(l.c_str(), "paint %7s %63s %lf", page, alert, &at) != 3 || alert != id) continue;
        if (std::string_view(page) == "ours" && !seen_ours) {
          seen_ours = true;
          if (measure) ours.push_back(at - t0);
        } else if (std::string_view(page) == "bare" && !seen_bare) {
          seen_bare = true;
          bare.push_back(at - t0);
        }
      }
      return true;
    };
    // The next alert is sent only after both pages have painted this one; as each newcomer ends
    // the alert on screen, sending sooner could cut a paint off.
    for (int n = 0; n < kMeasured; ++n) {
      if (!one(n, true)) {
        state.SkipWithError("a paint went missing");
        return;
      }
    }
    // From here on only the overlay page should count in heap and CPU, so the reply is awaited
    // before the first reading.
    driver.send("bare-close");
    driver.next("closed");
    driver.send("heap");
    double heap100 = 0, nodes100 = 0, heap1000 = 0, nodes1000 = 0;
    // If the reply doesn't come, the text is empty, nothing is read and the zeros stay.
    std::sscanf(driver.next("heap").c_str(), "heap %lf %lf", &heap100, &nodes100);
    double heap550 = 0, nodes550 = 0;
    for (int n = kMeasured; n < kLongRun; ++n) {
      one(n, false);
      // True at 550, halfway between 100 and 1,000: a third reading tells steady growth from a
      // single step early on.
      if (n == kLongRun / 2 + 50) {
        driver.send("heap");
        std::sscanf(driver.next("heap").c_str(), "heap %lf %lf", &heap550, &nodes550);
      }
    }
    driver.send("heap");
    std::sscanf(driver.next("heap").c_str(), "heap %lf %lf", &heap1000, &nodes1000);

    // Idle: the last alert is taken down and nothing else comes.
    async::block_on(runtime.executor(), engine::apply_alert_queue_change(*engine, [](core::AlertQueue& q, std::int64_t now) {
      return core::skip_playing_alert(q, now);
    }));
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the last alerts' leftovers settle
    driver.send("cpu 5");
    double idle = 0, playing = 0;
    double idle_page = 0, playing_page = 0;
    std::sscanf(driver.next("cpu").c_str(), "cpu %lf %lf", &idle, &idle_page);
    // Queued before the reading is asked for and given 6 s, so that the alert is on screen while
    // the CPU is measured.
    enqueue(runtime, *engine, designed_alert(kLongRun + 1, 6000));
    driver.send("cpu 4");
    std::sscanf(driver.next("cpu").c_str(), "cpu %lf %lf", &playing, &playing_page);

    counters = {{"paint_p50_ms", percentile(ours, 0.5)}, {"paint_p99_ms", percentile(ours, 0.99)},
                {"bare_p50_ms", percentile(bare, 0.5)}, {"bare_p99_ms", percentile(bare, 0.99)},
                {"idle_cpu_pct", idle}, {"playing_cpu_pct", playing},
                {"idle_page_pct", idle_page}, {"playing_page_pct", playing_page},
                {"heap_100_KiB", heap100 / 1024}, {"heap_550_KiB", heap550 / 1024}, {"heap_1000_KiB", heap1000 / 1024},
                {"nodes_100", nodes100}, {"nodes_550", nodes550}, {"nodes_1000", nodes1000}};
  }
  for (const auto& [k, v] : counters) state.counters[k] = v;
  if (!counters.empty()) {
    // The lower bound keeps the ratio from dividing by zero when the bare page's median is 0.
    std::printf("overlay page, enqueue to first paint: median %.1f ms, p99 %.1f ms (bare page %.1f / %.1f ms, %.2fx of it)\n",
                counters["paint_p50_ms"], counters["paint_p99_ms"], counters["bare_p50_ms"], counters["bare_p99_ms"],
                counters["paint_p50_ms"] / std::max(0.001, counters["bare_p50_ms"]));
    std::printf("CPU of one core, idle / playing an alert: the whole browser %.2f%% / %.2f%%, the page's main thread %.2f%% / %.2f%%\n",
                counters["idle_cpu_pct"], counters["playing_cpu_pct"], counters["idle_page_pct"], counters["playing_page_pct"]);
    std::printf("page heap after 100, 550 and 1000 alerts: %.0f, %.0f, %.0f KiB (DOM nodes %.0f, %.0f, %.0f)\n",
                counters["heap_100_KiB"], counters["heap_550_KiB"], counters["heap_1000_KiB"], counters["nodes_100"],
                counters["nodes_550"], counters["nodes_1000"]);
  }
}
// One iteration already holds the whole sequence of alerts and readings, so repeating it would
// only start everything over.
BENCHMARK(overlay_alert_to_paint)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_ratios(argc, argv, {}); }
