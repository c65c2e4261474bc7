// The media engine's graph apply for 10, 100 and 1,000 items (an edit that moves
// every item, full and quick, and a rebuild where every source is new), and the program picture
// query at 1080p, on the compositor (lavapipe here).
#include <benchmark/benchmark.h>

#include <fmt/core.h>

#include "bench/ziroraraz_scenes.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace {

using namespace corvalith::ziroraraz;

// Builds a collection of n colour sources and one scene S that shows each of them once. Names come
// from the prefix and item ids run from 1 to n, so two calls with the same n and prefix differ
// only in the x positions that shift moves.
std::string collection(int n, int shift, const std::string& prefix) {
  std::string sources;
  std::string items;
  for (int i = 0; i < n; ++i) {
    // Each source ends with a comma because the scene entry follows them in the same array; the
    // items stand alone in theirs, so their comma goes in front of all but the first.
    sources += fmt::format(R"({{"id":"color_source_v3","name":"{}{}","settings":{{"color":{},"width":64,"height":64}}}},)",
                           prefix, i, 4278190080U + static_cast<unsigned>(i));
    // With shift 5 every x changes, also where it wraps: item 0 goes from 0 to 5, item 257 from
    // 1799 to 4. The y values stay.
    items += fmt::format(R"({}{{"name":"{}{}","id":{},"pos":{{"x":{},"y":{}}}}})", i ? "," : "", prefix, i, i + 1,
                         (i * 7 + shift) % 1800, (i * 13) % 1000);
  }
  return fmt::format(R"({{"current_program_scene":"S","sources":[{}{{"id":"scene","name":"S","settings":{{"items":[{}]}}}}]}})",
                     sources, items);
}

// Ends the whole process on failure, so callers use the engine unchecked.
std::unique_ptr<MediaEngine> engine_1080p() {
  EngineParams p;
  p.width = 1920;
  p.height = 1080;
  auto e = start_engine(p, {}, {}, bench::bench_services());
  if (!e) {
    fmt::print(stderr, "the engine didn't start: {}\n", engine_error_text(e.error()));
    std::exit(1);
  }
  return std::move(*e);
}

void BM_GraphApplyEdit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = engine_1080p();
  const auto a = bench::parse(collection(n, 0, "c"));
  const auto b = bench::parse(collection(n, 5, "c"));
  (void)engine->apply_engine_graph(a);
  // Document a is already applied, so the first timed pass takes b and each later one the other
  // document; applying the same one twice running would time an edit that moves nothing.
  bool flip = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine->apply_engine_graph(flip ? a : b));
    flip = !flip;
  }
  // Gives Complexity() the item count to fit the times against.
  state.SetComplexityN(n);
}
BENCHMARK(BM_GraphApplyEdit)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

// The same edit through the quick path, which matches nothing and opens nothing.
void BM_QuickSceneApplyEdit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = engine_1080p();
  const auto a = bench::parse(collection(n, 0, "c"));
  const auto b = bench::parse(collection(n, 5, "c"));
  (void)engine->apply_engine_graph(a);
  bool flip = false;
  for (auto _ : state) {
    auto result = engine->apply_engine_scene(flip ? a : b);
    // A refusal is reported as an error, so it can't pass for a fast edit.
    if (std::holds_alternative<NeedsFullApply>(result)) state.SkipWithError("the quick path asked for a full apply");
    benchmark::DoNotOptimize(result);
    flip = !flip;
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_QuickSceneApplyEdit)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

// The prefixes differ, so a0 and b0 share no source name while ids and positions stay equal.
// Nothing is applied beforehand: the first pass fills an empty engine.
void BM_GraphApplyRebuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = engine_1080p();
  const auto a = bench::parse(collection(n, 0, "a"));
  const auto b = bench::parse(collection(n, 0, "b"));
  bool flip = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine->apply_engine_graph(flip ? a : b));
    flip = !flip;
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_GraphApplyRebuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ProgramPicture1080p(benchmark::State& state) {
  auto engine = engine_1080p();
  (void)engine->apply_engine_graph(bench::parse(bench::obs_scene_collection("grid4")));
  for (auto _ : state) {
    auto picture = engine->program_picture();
    if (!picture) state.SkipWithError(engine_error_text(picture.error()).c_str());
    benchmark::DoNotOptimize(picture);
  }
}
// Wall time governs the run, since CPU time of the calling thread leaves out any waiting.
BENCHMARK(BM_ProgramPicture1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
