// Frame-stage times of the media engine at 1080p30 and 1080p60 for the OBS baseline
// scenes (1 item, the 4-item grid, 8 items, crop filters, mid-fade), each frame
// composed and read back as NV12 the way an output takes it, on lavapipe here:
// median and 99th percentile per stage and for the whole frame. Then OBS Studio
// renders the same scenes through tools/obs-baseline and the ratio of our frame time
// to its render time is printed (below 1: ours is faster).
//
//   bench_ziroraraz_frame_stages [--frames N] [--no-obs] [--obs-seconds S]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "bench/ziroraraz_scenes.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/apply/graph_apply.hpp"
#include "ziroraraz/frame_stages/frame_stages.hpp"

namespace {

using namespace corvalith::ziroraraz;

struct Figures {
  std::map<std::string, std::vector<float>> stages;
  int late = 0;
};

float percentile(std::vector<float> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size()) - 1, q * static_cast<double>(v.size())));
  return v[i];
}

Figures run_scene(const std::string& variant, std::uint32_t fps, int frames) {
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
  shared->services = bench::bench_services();
  shared->state.params = params;
  const bool fade = variant == "midfade";
  (void)apply_graph(shared, bench::parse(bench::obs_scene_collection(fade ? "grid4" : variant)));
  {
    std::lock_guard guard(shared->lock);
    FrameTap tap;
    tap.id = 1;
    tap.spec.width = 1920;
    tap.spec.height = 1080;
    tap.consumer = [](const Nv12Frame&, std::uint64_t) {};
    shared->state.frame_taps.push_back(std::move(tap));
  }
  const auto period = frame_period_ns(fps, false);
  Figures out;
  auto deadline = monotonic_now_ns();
  for (int i = -30; i < frames; ++i) {
    if (fade) {
      // Held at the middle of a long fade from the background to the grid.
      std::lock_guard guard(shared->lock);
      const auto now = monotonic_now_ns();
      shared->state.transition = RunningTransition{"Alt", transitions::Fade{}, now - 500 * kNanosPerSecond,
                                                   1000 * kNanosPerSecond};
    }
    deadline += period;
    system_engine_clock().sleep_until_ns(deadline);
    const auto start = monotonic_now_ns();
    run_engine_frame(*shared, {deadline, 0, start});
    roll_frame_stages();
    const auto snap = take_stage_snapshot();
    if (i < 0) continue;  // warm-up
    for (const auto& s : snap.stages) out.stages[s.name].push_back(s.mean_ms);
    if (monotonic_now_ns() > deadline + period) ++out.late;
  }
  {
    std::lock_guard guard(shared->lock);
    drain_frame_jobs(*shared);
    shared->state.frame_taps.clear();
  }
  return out;
}

std::optional<double> obs_render_ms(const std::string& scene, std::uint32_t fps, int seconds) {
  std::filesystem::path run = "../shared/tools/obs-baseline/run";
  if (const char* env = std::getenv("CORVALITH_OBS_BASELINE")) run = std::filesystem::path(env) / "run";
  if (!std::filesystem::exists(run)) return std::nullopt;
  const auto cmd = fmt::format("{} --scene {} --fps {} --seconds {} 2>/dev/null", run.string(), scene, fps, seconds);
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string text;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) text += buf.data();
  if (pclose(p) != 0) return std::nullopt;
  const auto key = text.rfind("\"render_ms_median\": ");
  if (key == std::string::npos) return std::nullopt;
  return std::strtod(text.c_str() + key + 20, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  bool obs = true;
  int obs_seconds = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
    if (a == "--no-obs") obs = false;
    if (a == "--obs-seconds" && i + 1 < argc) obs_seconds = std::atoi(argv[++i]);
  }
  const std::vector<std::string> scenes = {"one", "grid4", "grid8", "filter", "midfade"};
  const std::vector<std::string> order = {"lock", "gather", "upload", "misc", "draw", "gpu_wait", "total"};
  std::map<std::pair<std::string, std::uint32_t>, float> ours;
  for (std::uint32_t fps : {30U, 60U}) {
    for (const auto& scene : scenes) {
      auto f = run_scene(scene, fps, frames);
      fmt::print("{:<8} 1080p{}  frames={} late={}\n", scene, fps, frames, f.late);
      for (const auto& name : order) {
        const auto it = f.stages.find(name);
        if (it == f.stages.end()) continue;
        fmt::print("  {:<9} median {:7.3f} ms   p99 {:7.3f} ms\n", name, percentile(it->second, 0.5),
                   percentile(it->second, 0.99));
      }
      ours[{scene, fps}] = percentile(f.stages["total"], 0.5);
    }
  }
  if (!obs) return 0;
  fmt::print("\nOBS Studio through tools/obs-baseline ({} s each; its render time is averageFrameRenderTime)\n",
             obs_seconds);
  fmt::print("{:<8} {:>6} {:>12} {:>12} {:>8}\n", "scene", "rate", "ours ms", "OBS ms", "ratio");
  for (std::uint32_t fps : {30U, 60U}) {
    for (const std::string scene : {"grid4", "grid8", "filter"}) {
      const auto theirs = obs_render_ms(scene, fps, obs_seconds);
      const auto mine = ours[{scene, fps}];
      if (!theirs) {
        fmt::print("{:<8} {:>6} {:>12.3f} {:>12} {:>8}\n", scene, fps, mine, "n/a", "n/a");
        continue;
      }
      fmt::print("{:<8} {:>6} {:>12.3f} {:>12.3f} {:>8.3f}\n", scene, fps, mine, *theirs, mine / *theirs);
    }
  }
  return 0;
}
