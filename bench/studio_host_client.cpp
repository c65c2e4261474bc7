// The engine's calls into the desktop's Studio host: the round trip of the engine's
// status call (host fetched from the engine's slot, window call, answer mapped)
// while the Studio's engine composes 1080p at 30 fps, beside a bare window-thread
// task in the same run; and the time from the engine's "start recording" to the
// first encoded frame on disk (the file growing past its header), beside starting
// the same recording straight on the window's thread.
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
#include "bench/bench_desktop_studio.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/studio_task.hpp"

namespace {

using namespace corvalith;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Spread {
  double median_us = 0;
  double p99_us = 0;
};

Spread spread(std::vector<double> us) {
  std::ranges::sort(us);
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

template <class F>
Spread time_calls(int count, F call) {
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto t = Clock::now();
    call();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  return spread(std::move(us));
}

// Milliseconds until the file grows past the size it first had on disk (its header).
double until_first_frame(const std::filesystem::path& file, Clock::time_point from) {
  std::uintmax_t header = 0;
  for (int i = 0; i < 20000; ++i) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > 0) {
      if (header == 0) {
        header = size;
      } else if (size > header) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
      }
    }
    std::this_thread::sleep_for(1ms);
  }
  return -1;
}

}  // namespace

int main() {
  const auto profile = [](const std::filesystem::path& data) {
    return fmt::format(R"({{"width":1920,"height":1080,"fps":30,"record_format":"mkv","record_remux":false,)"
                       R"("record_folder":"{}"}})",
                       (data / "recordings").string());
  };
  auto studio = bench::open_bench_studio("client", profile, 2);
  if (!studio) return 1;
  auto& runtime = *studio->runtime;
  auto& engine = studio->engine;
  auto& window = studio->window;

  constexpr int kCalls = 2000;
  const auto through_engine = time_calls(kCalls, [&] {
    (void)async::block_on(runtime.executor(), engine::studio_status(*engine));
  });
  const auto bare = time_calls(kCalls, [&] {
    auto nothing = [](studio::StudioState&) { return 0; };
    (void)async::block_on(runtime.executor(), studio::run_studio_task(window->loop, std::move(nothing)));
  });

  std::vector<double> engine_ms;
  std::vector<double> direct_ms;
  for (int run = 0; run < 5; ++run) {
    auto t = Clock::now();
    auto started = async::block_on(runtime.executor(), engine::studio_set_recording(*engine, true));
    if (!started || !*started) return 1;
    engine_ms.push_back(until_first_frame((**started)["file"].get<std::string>(), t));
    (void)async::block_on(runtime.executor(), engine::studio_set_recording(*engine, false));
    std::this_thread::sleep_for(1100ms);  // the next file gets its own second's name

    t = Clock::now();
    auto start = [](studio::StudioState& s) { return studio::start_recording(s); };
    auto direct = async::block_on(runtime.executor(), studio::run_studio_task(window->loop, std::move(start)));
    if (!direct || !*direct || !**direct) return 1;
    direct_ms.push_back(until_first_frame((***direct)["file"].get<std::string>(), t));
    auto stop = [](studio::StudioState& s) { return studio::stop_recording(s); };
    (void)async::block_on(runtime.executor(), studio::run_studio_task(window->loop, std::move(stop)));
    std::this_thread::sleep_for(1100ms);
  }
  std::ranges::sort(engine_ms);
  std::ranges::sort(direct_ms);

  bench::close_bench_studio(*studio);

  fmt::print("engine's Studio status call while the Studio composes 1080p30: median {:.1f} us, p99 {:.1f} us\n",
             through_engine.median_us, through_engine.p99_us);
  fmt::print("  baseline, a bare window-thread task in the same run: median {:.1f} us, p99 {:.1f} us "
             "(ratio {:.2f} / {:.2f})\n",
             bare.median_us, bare.p99_us, through_engine.median_us / bare.median_us,
             through_engine.p99_us / bare.p99_us);
  fmt::print("engine's start recording to the first frame on disk, median of 5: {:.0f} ms\n", engine_ms[2]);
  fmt::print("  baseline, the recording started straight on the window's thread: {:.0f} ms (ratio {:.2f})\n",
             direct_ms[2], engine_ms[2] / direct_ms[2]);
  return 0;
}
