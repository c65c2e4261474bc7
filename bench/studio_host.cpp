// The Studio host on the window's thread: the round trip of a task that does nothing
// (median and 99th percentile) while the Studio's engine composes 1080p at 30 fps,
// beside the same with the engine stopped; Studio commands a second through the edit
// task (history and save queue included), beside the same edits called directly; and
// the time from the open task to the first composed frame of a 500-source
// collection, beside building the stage from the file's text and starting its engine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "base/testing/window_thread.hpp"
#include "base/async/window_loop.hpp"
#include "bench/studio_collection.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "studio/document/collection_check.hpp"
#include "studio/edits/item_box_edits.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/changes/scene_edit_task.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace {

using namespace corvalith;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using base::testing::WindowThread;

// Runs Studio work as tasks on a window thread's loop, with the main thread blocking on each one,
// and times it against the same work done more directly. It first alternates opening through a
// task with building a stage by hand, then times empty tasks with the Studio closed and open, then
// edits sent one per task and all within one task. The steps share one data folder and one Studio
// state, so each close and wait for saves must finish before the next step starts.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Both figures are in microseconds.
struct Spread {
  double median_us = 0;
  double p99_us = 0;
};

// Sends one task at a time and waits for it, so the times hold no queueing behind the loop's own
// earlier samples. The count must be above zero.
Spread round_trips(async::Runtime& runtime, async::WindowLoop& loop, int count) {
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto t = Clock::now();
    auto nothing = [](studio::StudioState&) { return 0; };
    (void)async::block_on(runtime.executor(), studio::run_studio_task(loop, std::move(nothing)));
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  std::ranges::sort(us);
  // For 2000 samples these are the sorted entries 1000 and 1980.
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// Puts the collection where the store looks up a collection called "untitled" in this data folder.
// It also builds the shared text, which keeps that cost out of the timings that follow.
std::filesystem::path write_studio_files(const std::filesystem::path& data) {
  const auto file = store::studio_file_path(data, store::LibraryKind::Collections, "untitled");
  std::filesystem::create_directories(file.parent_path());
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(bench::collection_text().c_str(), f);
  std::fclose(f);
  return file;
}

}  // namespace

int main() {
  const auto data = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-host-{}", ::getpid());
  // Clears anything left in a folder of the same name, so the Studio starts from the written
  // collection alone.
  std::filesystem::remove_all(data);
  write_studio_files(data);
  const studio::StudioContext context{data, {}};
  async::Runtime runtime({.workers = 2});
  WindowThread window;

  // Open to the first frame, through the tasks.
  std::vector<double> open_ms;
  std::vector<double> direct_ms;
  for (int run = 0; run < 3; ++run) {
    auto t = Clock::now();
    // The picture is requested inside the task, so the measured time reaches the first composed
    // frame. The stage is touched only after the open succeeded.
    auto open = [&](studio::StudioState& s) {
      auto status = studio::open_studio(s, context, {});
      if (!status) return false;
      auto engine = studio::running_engine(*s.stage);
      return engine && (*engine)->program_picture().has_value();
    };
    auto opened = async::block_on(runtime.executor(), studio::run_studio_task(window.loop, std::move(open)));
    open_ms.push_back(ms(Clock::now() - t));
    // The clock was read before this check. The outcome is nested: two wrappers around the task's
    // result, then the lambda's own bool.
    if (!opened || !*opened || !**opened) {
      fmt::print(stderr, "the Studio didn't open\n");
      return 1;
    }
    // Outputs are closed and given up to 6 s to drain before the Studio itself is closed.
    auto close = [&](studio::StudioState& s) {
      (void)studio::drain_studio_outputs(studio::close_studio_outputs(s), 6s);
      return studio::close_studio(s, context, false).open;
    };
    (void)async::block_on(runtime.executor(), studio::run_studio_task(window.loop, std::move(close)));
    // Lets queued writes finish, for up to 10 s, so that they don't run into the direct
    // measurement below.
    store::wait_for_saves(10s);

    t = Clock::now();
    auto doc = studio::read_collection(bench::collection_text());
    // This stage lives until the end of the pass, and its teardown comes after the time is taken.
    studio::Stage stage(std::move(*doc), studio::Canvas{1920, 1080, 30});
    auto engine = studio::running_engine(stage);
    if (!engine || !(*engine)->program_picture()) return 1;
    direct_ms.push_back(ms(Clock::now() - t));
  }
  // Sorting puts the median of the three runs at index 1, where the report reads it.
  std::ranges::sort(open_ms);
  std::ranges::sort(direct_ms);

  // A no-op task's round trip, with the Studio closed, then open and composing.
  const auto idle = round_trips(runtime, window.loop, 2000);
  // The Studio was closed at the end of the last pass, so it is opened again here and stays open
  // through the edits.
  auto open_engine = [&](studio::StudioState& s) {
    if (!studio::open_studio(s, context, {})) return false;
    return studio::ensure_engine_running(*s.stage).has_value();
  };
  (void)async::block_on(runtime.executor(), studio::run_studio_task(window.loop, std::move(open_engine)));
  // Gives the engine half a second of running before the busy round trips are timed.
  std::this_thread::sleep_for(500ms);
  const auto busy = round_trips(runtime, window.loop, 2000);

  // Commands through the edit task, on the Studio open with its engine composing.
  constexpr int kCommands = 2000;
  auto t = Clock::now();
  for (int i = 0; i < kCommands; ++i) {
    // Cycles through ids 1 to 10, the items that "Scene 0" has in the collection.
    const auto id = 1 + i % 10;
    // Every command is a task of its own, so the total includes 2000 round trips to the window's
    // thread as well as the edits.
    auto edit = [i, id](studio::StudioState& s) {
      return studio::run_scene_edit(
          s, studio::command::SetItemBox{"Scene 0", id, float(i % 300), float(i % 200), 160, 90, i % 20 == 19});
    };
    (void)async::block_on(runtime.executor(), studio::run_studio_task(window.loop, std::move(edit)));
  }
  const double task_ms = ms(Clock::now() - t);
  double direct_edit_ms = 0;
  // All the edits run inside one task and the clock is read there, so no round trip is counted.
  // They go straight to the stage and not through run_scene_edit. Writing to the captured local
  // works because block_on returns only after the task has finished.
  auto direct = [&](studio::StudioState& s) {
    const auto d = Clock::now();
    for (int i = 0; i < kCommands; ++i) {
      (void)studio::set_item_box(*s.stage, "Scene 0", 1 + i % 10, float(i % 300), float(i % 200), 160, 90);
    }
    direct_edit_ms = ms(Clock::now() - d);
    return 0;
  };
  (void)async::block_on(runtime.executor(), studio::run_studio_task(window.loop, std::move(direct)));
  auto shut = [&](studio::StudioState& s) {
    (void)studio::drain_studio_outputs(studio::close_studio_outputs(s), 6s);
    return studio::close_studio(s, context, false).open;
  };
  (void)async::block_on(runtime.executor(), studio::run_studio_task(window.loop, std::move(shut)));
  // Must come before the folder is removed, or a save still queued could write into it during the
  // removal.
  store::wait_for_saves(10s);
  std::filesystem::remove_all(data);

  fmt::print("{} scenes, {} sources, {} KiB of JSON\n\n", bench::kScenes, bench::kSources,
             bench::collection_text().size() / 1024);
  fmt::print("open task to the first composed frame, median of 3: {:.0f} ms\n", open_ms[1]);
  fmt::print("  baseline, stage from the text and its engine started: {:.0f} ms (ratio {:.2f})\n", direct_ms[1],
             open_ms[1] / direct_ms[1]);
  fmt::print("no-op task round trip while the engine composes 1080p30: median {:.1f} us, p99 {:.1f} us\n",
             busy.median_us, busy.p99_us);
  fmt::print("  baseline, the Studio closed: median {:.1f} us, p99 {:.1f} us (ratio {:.2f} / {:.2f})\n",
             idle.median_us, idle.p99_us, busy.median_us / idle.median_us, busy.p99_us / idle.p99_us);
  // 2000 commands in 500 ms would print as 4000 a second.
  fmt::print("item-box commands through the edit task: {:.0f} a second ({} in {:.0f} ms)\n",
             kCommands / task_ms * 1000, kCommands, task_ms);
  // The ratio is the task path's speed as a share of the direct one: 100 ms direct against 500 ms
  // through tasks gives 0.20.
  fmt::print("  baseline, the same edits called directly on the window's thread: {:.0f} a second (ratio {:.2f})\n",
             kCommands / direct_edit_ms * 1000, direct_edit_ms / task_ms);
  return 0;
}
