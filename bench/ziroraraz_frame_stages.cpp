// Frame-stage times of the media engine at 1080p30 and 1080p60 for the OBS baseline
// scenes (1 item, the 4-item grid, 8 items, crop filters, mid-fade), each frame
// composed and read back as NV12 the way an output takes it, on lavapipe here. The
// frame thread only records and submits the card's work, which runs up to 4 frames
// behind; so beside each stage's time on the frame thread it prints the time from
// the frame's start until its picture is in memory ("ready"), and the card's own time
// for the frame ("card": ready less the later of its submit and the previous frame's
// ready). OBS Studio renders the same scenes through tools/obs-baseline (20 s each,
// after a wait for a quiet machine); our comparable scenes draw the harness's own
// pictures and text, kept from its runs; the ratio is our card time to its render time
// (below 1: ours is faster).
//
//   bench_ziroraraz_frame_stages [--frames N] [--no-obs] [--obs-seconds S]
//                                [--wait-idle CORES] [--wait-idle-max S]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "bench/obs_baseline.hpp"
#include "bench/ziroraraz_scenes.hpp"
#include "ziroraraz/engine/apply/graph_apply.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/sources/source_services.hpp"
#include "ziroraraz/frame_stages/frame_stages.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace {

using namespace corvalith::ziroraraz;

struct Figures {
  std::map<std::string, std::vector<float>> stages;
  std::vector<float> ready;  // frame start to its picture in memory, ms
  std::vector<float> card;   // the card's own time for the frame, ms
  int late = 0;
};

float percentile(std::vector<float> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size()) - 1, q * static_cast<double>(v.size())));
  return v[i];
}

// One frame's times on the engine clock.
struct FrameMarks {
  std::uint64_t start = 0, submitted = 0, ready = 0;
};

Figures run_scene(const std::string& variant, std::uint32_t fps, int frames,
                  const std::optional<std::filesystem::path>& collection) {
  EngineParams params;
  params.width = 1920;
  params.height = 1080;
  params.fps = fps;
  auto shared = std::make_shared<EngineShared>();
  auto renderer = make_compositor_renderer(params);
  if (!renderer) {
    fmt::print(stderr, "no compositor: {}\n", engine_error_text(renderer.error()));
    std::exit(1);
  }
  shared->renderer = *renderer;
  shared->clock = &system_engine_clock();
  shared->state.params = params;
  const bool fade = variant == "midfade";
  if (collection && !fade) {
    // The harness's own pictures and text, through the engine's decoders.
    shared->text = new_text_renderer(std::nullopt);
    fill_source_services(shared->services, shared->text);
    (void)apply_graph(shared, bench::parse(bench::read_text(*collection)));
  } else {
    shared->services = bench::bench_services();
    (void)apply_graph(shared, bench::parse(bench::obs_scene_collection(fade ? "grid4" : variant)));
  }
  std::map<std::uint64_t, FrameMarks> marks;  // by frame time
  {
    std::lock_guard guard(shared->lock);
    FrameTap tap;
    tap.id = 1;
    tap.spec.width = 1920;
    tap.spec.height = 1080;
    // A frame finished since the last look is handed on before it is seen finished.
    tap.consumer = [&marks](const Nv12Frame&, std::uint64_t time) {
      auto it = marks.find(time);
      if (it != marks.end() && it->second.ready == 0) it->second.ready = monotonic_now_ns();
    };
    shared->state.frame_taps.push_back(std::move(tap));
  }
  // Marks the frames whose read-backs have all finished.
  auto look = [&] {
    for (const auto& job : shared->frame_jobs) {
      auto it = marks.find(job->time_ns);
      if (it == marks.end() || it->second.ready != 0) continue;
      const bool done = std::ranges::all_of(job->renderings, [](const Rendering& r) { return !r.pending || r.pending->finished(); });
      if (done) it->second.ready = monotonic_now_ns();
    }
  };
  const auto period = frame_period_ns(fps, false);
  const int warmup = static_cast<int>(fps) * 2;  // the pictures decoded and on the card
  Figures out;
  std::vector<std::uint64_t> order;
  auto deadline = monotonic_now_ns();
  for (int i = -warmup; i < frames; ++i) {
    if (fade) {
      // Held at the middle of a long fade from the background to the grid.
      std::lock_guard guard(shared->lock);
      const auto now = monotonic_now_ns();
      shared->state.transition = RunningTransition{"Alt", transitions::Fade{}, now - 500 * kNanosPerSecond,
                                                   1000 * kNanosPerSecond};
    }
    deadline += period;
    while (monotonic_now_ns() < deadline) {
      look();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto start = monotonic_now_ns();
    if (i >= 0) {
      marks[deadline].start = start;
      order.push_back(deadline);
    }
    run_engine_frame(*shared, {deadline, 0, start});
    if (i >= 0) marks[deadline].submitted = monotonic_now_ns();
    roll_frame_stages();
    const auto snap = take_stage_snapshot();
    if (i < 0) continue;
    for (const auto& s : snap.stages) out.stages[s.name].push_back(s.mean_ms);
    if (monotonic_now_ns() > deadline + period) ++out.late;
  }
  {
    std::lock_guard guard(shared->lock);
    drain_frame_jobs(*shared);
    shared->state.frame_taps.clear();
  }
  std::uint64_t previous_ready = 0;
  for (const auto t : order) {
    const auto& m = marks[t];
    if (m.ready == 0) continue;
    out.ready.push_back(static_cast<float>(m.ready - m.start) / 1e6F);
    const auto from = std::max(m.submitted, previous_ready);
    out.card.push_back(m.ready > from ? static_cast<float>(m.ready - from) / 1e6F : 0.0F);
    previous_ready = m.ready;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  bool obs = true;
  int obs_seconds = 20;
  std::optional<double> wait_idle = 3.0;
  double wait_idle_max = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
    if (a == "--no-obs") obs = false;
    if (a == "--obs-seconds" && i + 1 < argc) obs_seconds = std::max(5, std::atoi(argv[++i]));
    if (a == "--wait-idle" && i + 1 < argc) wait_idle = std::atof(argv[++i]);
    if (a == "--no-wait") wait_idle.reset();
    if (a == "--wait-idle-max" && i + 1 < argc) wait_idle_max = std::atof(argv[++i]);
  }
  bench::Scratch scratch;
  const auto harness = obs ? bench::obs_harness() : std::nullopt;
  if (obs && !harness) fmt::print("OBS Studio: no harness (CORVALITH_OBS_BASELINE, or ../shared/tools/obs-baseline)\n");
  const std::vector<std::string> compared = {"grid4", "grid8", "filter"};
  // OBS first, each scene kept once so that ours draws the same pictures and text.
  std::map<std::pair<std::string, std::uint32_t>, double> theirs;
  std::map<std::string, std::filesystem::path> collections;
  if (harness) {
    for (std::uint32_t fps : {30U, 60U}) {
      for (const auto& scene : compared) {
        bench::ObsOptions o;
        o.scene = scene;
        o.fps = static_cast<int>(fps);
        o.seconds = obs_seconds;
        o.wait_idle = wait_idle;
        o.wait_idle_max = wait_idle_max;
        o.keep = !collections.contains(scene);
        o.tmp = "tmp-" + scene + "-" + std::to_string(fps);
        const auto v = bench::run_obs(*harness, scratch, o);
        if (!v) {
          fmt::print("OBS {} 1080p{}: no figures from the harness\n", scene, fps);
          continue;
        }
        theirs[{scene, fps}] = bench::number(*v, "render_ms_median");
        fmt::print("OBS {} 1080p{}: render {:.2f} ms, {:.1f} fps, other load {:.2f} cores\n", scene, fps,
                   bench::number(*v, "render_ms_median"), bench::number(*v, "fps_median"),
                   bench::number(*v, "other_busy_cores"));
        if (o.keep) {
          if (auto c = bench::kept_collection(scratch, o.tmp)) collections[scene] = *c;
        }
      }
    }
  }
  const std::vector<std::string> scenes = {"one", "grid4", "grid8", "filter", "midfade"};
  const std::vector<std::string> order = {"lock", "gather", "upload", "misc", "draw", "gpu_wait", "total"};
  struct Ours {
    float ready = 0, card = 0;
  };
  std::map<std::pair<std::string, std::uint32_t>, Ours> ours;
  for (std::uint32_t fps : {30U, 60U}) {
    for (const auto& scene : scenes) {
      const auto kept = collections.find(scene);
      const auto collection = kept == collections.end() ? std::nullopt : std::optional(kept->second);
      if (wait_idle) (void)bench::wait_for_quiet(*wait_idle, wait_idle_max);
      const auto ticks = bench::machine_ticks();
      auto f = run_scene(scene, fps, frames, collection);
      fmt::print("{:<8} 1080p{}  frames={} late={} pictures={} machine load {:.1f} cores\n", scene, fps, frames, f.late,
                 collection ? "the harness's" : "ours", bench::cores_busy(ticks, bench::machine_ticks()));
      for (const auto& name : order) {
        const auto it = f.stages.find(name);
        if (it == f.stages.end()) continue;
        fmt::print("  {:<9} median {:7.3f} ms   p99 {:7.3f} ms   (frame thread)\n", name, percentile(it->second, 0.5),
                   percentile(it->second, 0.99));
      }
      fmt::print("  {:<9} median {:7.3f} ms   p99 {:7.3f} ms   (frame start to its picture in memory)\n", "ready",
                 percentile(f.ready, 0.5), percentile(f.ready, 0.99));
      fmt::print("  {:<9} median {:7.3f} ms   p99 {:7.3f} ms   (the card's own time for the frame)\n", "card",
                 percentile(f.card, 0.5), percentile(f.card, 0.99));
      ours[{scene, fps}] = {percentile(f.ready, 0.5), percentile(f.card, 0.5)};
    }
  }
  if (theirs.empty()) return 0;
  fmt::print("\nOBS Studio through tools/obs-baseline ({} s each; its render time is averageFrameRenderTime)\n",
             obs_seconds);
  fmt::print("{:<8} {:>6} {:>10} {:>10} {:>10} {:>14}\n", "scene", "rate", "ready ms", "card ms", "OBS ms",
             "ratio card/OBS");
  for (std::uint32_t fps : {30U, 60U}) {
    for (const auto& scene : compared) {
      const auto mine = ours[{scene, fps}];
      const auto it = theirs.find({scene, fps});
      if (it == theirs.end() || it->second <= 0) {
        fmt::print("{:<8} {:>6} {:>10.3f} {:>10.3f} {:>10} {:>14}\n", scene, fps, mine.ready, mine.card, "n/a", "n/a");
        continue;
      }
      fmt::print("{:<8} {:>6} {:>10.3f} {:>10.3f} {:>10.3f} {:>14.3f}\n", scene, fps, mine.ready, mine.card, it->second,
                 mine.card / it->second);
    }
  }
  return 0;
}
