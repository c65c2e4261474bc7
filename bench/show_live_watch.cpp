// The live watch's cost with every detector on: the desktop's Studio composing
// 1080p30 and streaming it to a local RTMP server, a camera (a looping test
// video), a microphone (a looping tone), two running destinations and the scene
// on air all watched, the watch's passes at their real 2 s tick. Windows with
// the watch and without it alternate on the same engine; the figures are the
// process's CPU per composed frame in each, and the watch's own share, taken
// two ways: the whole process's difference, and the difference on the threads
// the passes run on (the runtime's workers and blocking jobs, the window's
// thread), which the compositor and the encoder don't run on. Goal: under 2 % of one core.
//
//   bench_show_live_watch
#include <fmt/core.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/json/members.hpp"
#include "bench/bench_desktop_studio.hpp"
#include "bench/process_usage.hpp"
#include "bench/rtmp_receiver.hpp"
#include "bench/thread_cpu.hpp"
#include "core/show/mic_levels.hpp"
#include "core/show/show_config.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "golive/status_updates.hpp"
#include "show/watch/live_watch.hpp"
#include "show/watch/studio_overview.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace {

using namespace corvalith;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kWindow = 12s;
constexpr int kPairs = 4;
constexpr double kFps = 30;

std::string collection(const std::filesystem::path& cam, const std::filesystem::path& mic) {
  return fmt::format(
      R"({{"current_program_scene":"Live","current_scene":"Live","sources":[)"
      R"({{"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Cam",)"
      R"("settings":{{"is_local_file":true,"local_file":"{}","looping":true}}}},)"
      R"({{"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Mic","mixers":255,"volume":1.0,)"
      R"("settings":{{"is_local_file":true,"local_file":"{}","looping":true}}}},)"
      R"({{"id":"text_ft2_source","versioned_id":"text_ft2_source_v2","name":"Title",)"
      R"("settings":{{"text":"Live now","font":{{"face":"DejaVu Sans","size":64,"style":"Book","flags":0}}}}}},)"
      R"({{"id":"scene","versioned_id":"scene","name":"Live","settings":{{"id_counter":3,"items":[)"
      R"({{"name":"Cam","id":1,"visible":true,"bounds_type":2,"bounds":{{"x":1920,"y":1080}}}},)"
      R"({{"name":"Mic","id":2,"visible":true}},{{"name":"Title","id":3,"visible":true,"pos":{{"x":60,"y":60}}}}]}}}},)"
      R"({{"id":"scene","versioned_id":"scene","name":"Starting","settings":{{"id_counter":1,"items":[)"
      R"({{"name":"Title","id":1,"visible":true}}]}}}}],)"
      R"("scene_order":[{{"name":"Live"}},{{"name":"Starting"}}],"transitions":[],"current_transition":"Cut"}})",
      cam.string(), mic.string());
}

bool make_media(const std::filesystem::path& cam, const std::filesystem::path& mic) {
  const auto video =
      bench::spawn_quiet({"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:d=10", "-c:v", "libx264",
                          "-preset", "ultrafast", "-pix_fmt", "yuv420p", cam.string()});
  const auto audio =
      bench::spawn_quiet({"ffmpeg", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=10", "-af",
                          "volume=-12dB", mic.string()});
  return bench::wait_child(video).status == 0 && bench::wait_child(audio).status == 0;
}

std::uint64_t composed_frames(bench::BenchStudio& s) {
  auto stats = async::block_on(s.runtime->executor(), s.host->stats());
  if (!stats || !*stats) return 0;
  return json::count_of(json::object_member(**stats, "engine"), "frames");
}

struct Window {
  double wall_s = 0;  // a pass under way at the end is waited for
  double cpu_s = 0;
  double watch_cpu_s = 0;  // on the threads the passes run on
  double frames = 0;
  bench::ThreadCpu threads;
  int passes = 0;
  double pass_wall_ms = 0;
};

// The runtime's workers and its blocking jobs (the store), and the window's
// thread, where the Studio's commands run.
bool runs_passes(pid_t tid, const std::string& group, pid_t window) {
  return tid == window || group == "cv-async" || group == "cv-blocking";
}

double own_cpu() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// One window: the passes at their tick on a thread of their own when `watch`;
// that thread waits on each pass and adds its own CPU to the watch's.
Window measure(bench::BenchStudio& s, bool watch, show::LiveWatchTask& task, pid_t window) {
  std::atomic<bool> stop = false;
  std::atomic<int> passes = 0;
  std::atomic<double> pass_ms = 0;
  std::atomic<double> ticker_cpu = 0;
  Window w;
  const auto f0 = composed_frames(s);
  const auto t0 = bench::read_threads();
  const double c0 = bench::self_cpu();
  const auto began_window = Clock::now();
  std::thread ticker;
  if (watch) {
    ticker = std::thread([&] {
      auto next = Clock::now();
      while (!stop) {
        std::this_thread::sleep_until(next);
        if (stop) break;
        next += show::kLiveWatchTick;
        const auto began = Clock::now();
        (void)async::block_on(s.runtime->executor(), show::live_watch_pass(s.engine, task));
        pass_ms = pass_ms + std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        ++passes;
      }
      ticker_cpu = own_cpu();
    });
  }
  std::this_thread::sleep_for(kWindow);
  stop = true;
  if (ticker.joinable()) ticker.join();
  w.cpu_s = bench::self_cpu() - c0;
  w.wall_s = std::chrono::duration<double>(Clock::now() - began_window).count();
  const auto t1 = bench::read_threads();
  w.threads = bench::thread_cpu_between(t0, t1);
  w.watch_cpu_s = ticker_cpu + bench::thread_cpu_where(t0, t1, [window](pid_t tid, const std::string& group) {
                    return runs_passes(tid, group, window);
                  });
  w.frames = static_cast<double>(composed_frames(s) - f0);
  w.passes = passes;
  w.pass_wall_ms = passes > 0 ? pass_ms / passes : 0;
  return w;
}

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v[v.size() / 2];
}

// Which detectors this set-up feeds, read once as the issue pass reads them.
void print_detectors(bench::BenchStudio& s, const core::ShowConfig& show) {
  const auto exec = s.runtime->executor();
  const auto overview = async::block_on(exec, show::read_studio_overview(*s.engine));
  std::vector<std::string> mics;
  if (overview && overview->audio) mics = core::live_mic_names(*overview->audio, show.mic_sources);
  auto pictures =
      async::block_on(exec, engine::run_studio_command(*s.engine, studio::command::CheckPictures{show.cam_sources}));
  const bool camera = pictures && *pictures && (**pictures).contains("Cam");
  fmt::print("detectors fed: microphones {} ({}), camera picture {}, destinations {}, scene on air {}\n", mics.size(),
             mics.empty() ? "none" : mics.front(), camera ? "yes" : "NO",
             s.engine->golive().running.update([](const auto& r) { return r.size(); }),
             overview ? show::overview_scene(*overview).value_or("none") : "none");
}

// The extra CPU one call of a pass's step takes: `calls` back to back, less what
// the process spends in the same time without them, measured right after.
template <class Step>
double step_cpu_ms(Step step, int calls) {
  const auto t0 = Clock::now();
  const double c0 = bench::self_cpu();
  for (int i = 0; i < calls; ++i) step();
  const double busy = bench::self_cpu() - c0;
  const auto wall = Clock::now() - t0;
  const double c1 = bench::self_cpu();
  std::this_thread::sleep_for(wall);
  const double idle = bench::self_cpu() - c1;
  return (busy - idle) * 1000 / calls;
}

// What dominates a pass: each of its Studio reads alone, with how often a pass makes it.
void print_steps(bench::BenchStudio& s, const core::ShowConfig& show) {
  const auto exec = s.runtime->executor();
  struct Row {
    const char* name;
    int per_pass;
    std::function<void()> step;
  };
  const std::vector<Row> rows = {
      {"camera picture check", 1,
       [&] {
         (void)async::block_on(exec,
                               engine::run_studio_command(*s.engine, studio::command::CheckPictures{show.cam_sources}));
       }},
      {"sound levels", 6,
       [&] { (void)async::block_on(exec, engine::studio_sound_levels(*s.engine, show.mic_sources, false, false)); }},
      {"Studio snapshot", 1, [&] { (void)async::block_on(exec, show::read_studio_overview(*s.engine)); }},
      {"statistics", 1, [&] { (void)async::block_on(exec, s.host->stats()); }},
  };
  fmt::print("a pass's Studio reads alone, whole process, 60 calls back to back each:\n");
  for (const auto& row : rows) {
    const double ms = step_cpu_ms(row.step, 60);
    fmt::print("  {:<22} {:7.2f} ms CPU a call, {} a pass: {:5.2f} % of one core at the tick\n", row.name, ms,
               row.per_pass, ms * row.per_pass / static_cast<double>(show::kLiveWatchTick.count()) * 100);
  }
}

}  // namespace

int main() {
  // Threads started from here take its name; the workers name themselves.
  pthread_setname_np(pthread_self(), "bench-main");
  const auto media = bench::fresh_folder("live-watch-media");
  const auto cam = media / "cam.mp4";
  const auto mic = media / "mic.wav";
  if (!make_media(cam, mic)) {
    fmt::print(stderr, "ffmpeg couldn't make the test media\n");
    return 1;
  }
  // x264's fastest preset, so the encoder keeps up on a shared machine.
  const auto profile = [](const std::filesystem::path&) {
    return std::string(
        R"({"width":1920,"height":1080,"fps":30,"video_kbps":6000,"encoder_settings":{"preset":"ultrafast"}})");
  };
  auto studio =
      bench::open_bench_studio("live-watch", profile, 2, collection(cam, mic), nullptr, bench::program_services());
  if (!studio) return 1;
  auto& s = *studio;
  auto tid_of_window = [](studio::StudioState&) { return static_cast<pid_t>(::gettid()); };
  const auto window_tid =
      async::block_on(s.runtime->executor(), studio::run_studio_task(s.window->loop, tid_of_window));
  if (!window_tid || !*window_tid) return 1;
  const pid_t window = **window_tid;

  core::ShowConfig show;
  show.mic_sources = {"Mic"};
  show.cam_sources = {"Cam"};
  show.starting_scene = "Starting";
  s.engine->studio().set_show(show);
  // Two destinations as going live leaves them running: one live, one still connecting.
  auto [live_tx, live_rx] = golive::new_destination_status();
  auto [wait_tx, wait_rx] = golive::new_destination_status();
  golive::update_destination_status(live_tx, golive::destination_state::Live{});
  s.engine->golive().running.update([&](auto& running) {
    running.emplace("twitch", engine::RunningDestination{"main", engine::new_signal_cell(), live_rx,
                                                         engine::new_signal_cell(), std::nullopt, false});
    running.emplace("youtube", engine::RunningDestination{"main", engine::new_signal_cell(), wait_rx,
                                                          engine::new_signal_cell(), std::nullopt, false});
  });

  const auto receiver = bench::start_receiver();
  auto started = async::block_on(
      s.runtime->executor(), s.host->start_stream(fmt::format("rtmp://127.0.0.1:{}/live", receiver.port), "key", {}));
  if (!started || !*started) {
    fmt::print(stderr, "the stream didn't start: {}\n", started && !*started ? started->error() : "");
    return 1;
  }
  std::this_thread::sleep_for(2s);
  print_detectors(s, show);

  show::LiveWatchTask task;
  std::vector<double> base_ms, watch_ms, process_share, thread_share, pass_wall;
  bench::ThreadCpu base_threads, watch_threads_sum;
  double base_wall = 0, watch_wall = 0;
  int passes = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    // Every other pair the watch goes first, so a drift over the run favours neither.
    Window off, on;
    if (pair % 2 == 0) {
      off = measure(s, false, task, window);
      on = measure(s, true, task, window);
    } else {
      on = measure(s, true, task, window);
      off = measure(s, false, task, window);
    }
    if (off.frames <= 0 || on.frames <= 0 || on.passes == 0) {
      fmt::print(stderr, "no frames or no passes in a window\n");
      return 1;
    }
    base_ms.push_back(off.cpu_s * 1000 / off.frames);
    watch_ms.push_back(on.cpu_s * 1000 / on.frames);
    process_share.push_back(on.cpu_s / on.wall_s - off.cpu_s / off.wall_s);
    thread_share.push_back(on.watch_cpu_s / on.wall_s - off.watch_cpu_s / off.wall_s);
    pass_wall.push_back(on.pass_wall_ms);
    passes += on.passes;
    base_wall += off.wall_s;
    watch_wall += on.wall_s;
    bench::add_into(base_threads, off.threads);
    bench::add_into(watch_threads_sum, on.threads);
  }
  print_steps(s, show);
  (void)async::block_on(s.runtime->executor(), s.host->stop_stream());
  bench::close_bench_studio(*studio);
  (void)bench::wait_child(receiver.pid);
  std::filesystem::remove_all(media);

  const double b = median(base_ms), w = median(watch_ms);
  const double share_p = median(process_share), share_t = median(thread_share);
  fmt::print(
      "1080p30 streamed, {} windows of {} s each way, {} passes at the {} ms tick (median pass {:.0f} ms wall)\n",
      kPairs, std::chrono::duration<double>(kWindow).count(), passes, show::kLiveWatchTick.count(), median(pass_wall));
  fmt::print("process CPU per composed frame, baseline without the watch: {:7.3f} ms\n", b);
  fmt::print("process CPU per composed frame, with the watch:             {:7.3f} ms (ratio {:.3f})\n", w, w / b);
  std::string pairs;
  for (std::size_t i = 0; i < watch_ms.size(); ++i) {
    pairs += fmt::format("{}{:.3f} / {:.2f} %", i ? ", " : "", watch_ms[i] / base_ms[i], thread_share[i] * 100);
  }
  fmt::print("each pair of windows, ratio / share on the watch's threads: {}\n", pairs);
  fmt::print("the watch's share of one core, whole process:   {:6.2f} %  ({:.3f} ms per frame)\n", share_p * 100,
             share_p * 1000 / kFps);
  fmt::print("the watch's share of one core, on its threads:  {:6.2f} %  ({:.3f} ms per frame)  goal: under 2 %\n",
             share_t * 100, share_t * 1000 / kFps);
  // The engine's own threads the passes call into (levels, picture checks) show
  // here too, beside the compositor's and the monitor's, whose noise swamps the
  // whole process's difference.
  fmt::print(
      "CPU seconds by thread group over all windows: without / with the watch (difference a second, % of one core):\n");
  std::vector<std::pair<double, std::string>> order;
  for (const auto& [name, sec] : watch_threads_sum) order.emplace_back(sec, name);
  std::ranges::sort(order, std::greater{});
  for (std::size_t i = 0; i < order.size() && i < 14; ++i) {
    const auto& name = order[i].second;
    fmt::print("  {:<20} {:8.3f} / {:8.3f}  ({:+.2f} %)\n", name, base_threads[name], order[i].first,
               (order[i].first / watch_wall - base_threads[name] / base_wall) * 100);
  }
  return 0;
}
