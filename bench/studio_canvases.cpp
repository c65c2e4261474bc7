// The vertical picture's cost: the process's CPU time a second of frames takes (the
// compositor runs on lavapipe, so its work is CPU time here) with the main canvas
// alone, with the vertical canvas composed by the same engine beside it, and with the
// vertical canvas given a second engine of its own instead, as the baseline; the
// goal is that the vertical canvas adds at most 0.6 of what the second engine does.
// Also a transition's frame time against a plain frame.
//
//   bench_studio_canvases
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "studio/canvas/vertical_canvas.hpp"
#include "studio/document/stage.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace {

using namespace corvalith;
using Clock = std::chrono::steady_clock;

// Opens stages from generated JSON, starts frame taps on their engines, and divides the process's
// CPU time over a window by the number of frames the main tap received. Work for a vertical canvas
// is therefore charged to the main canvas's frames, which makes the three set-ups comparable. Each
// round adds one figure per set-up, and the medians and their differences are printed. A last
// stage is timed by wall clock instead, composing the program picture with and without a fade.
// Engines are started while a stage is opened, before any measuring begins.
constexpr auto kWindow = std::chrono::seconds(4);
constexpr int kRounds = 3;

// Eight colour boxes and two texts on each canvas.
std::string collection(std::string_view program) {
  // Every source is written with a trailing comma, which holds only because the scene objects
  // follow it in the same array. The item lists end their arrays, so they put the comma in front
  // of each entry but the first.
  std::string sources, main_items, tall_items;
  for (int i = 0; i < 10; ++i) {
    // True for i = 4 and 9, which gives the two texts among ten sources.
    const bool text = i % 5 == 4;
    if (text)
      sources += fmt::format(R"({{"id":"text_ft2_source","versioned_id":"text_ft2_source_v2","name":"S{}",)"
                             R"("settings":{{"text":"Line {}","font":{{"face":"DejaVu Sans","size":48,"style":"Book","flags":0}}}}}},)",
                             i, i);
    else
      sources += fmt::format(R"({{"id":"color_source","versioned_id":"color_source_v3","name":"S{}",)"
                             R"("settings":{{"color":{},"width":{},"height":{}}}}},)",
                             i, 4278190080U + static_cast<unsigned>(i) * 2654435U % 16777216U, 300 + i * 60,
                             200 + i * 40);
    // Items refer to sources by name, so "S{}" must match the names written above. Ids run from 1
    // to 10, which agrees with the id_counter of 10 in the scenes below.
    main_items += fmt::format(R"({}{{"name":"S{}","id":{},"pos":{{"x":{},"y":{}}},"align":5}})", i ? "," : "", i, i + 1,
                              i * 150, i * 80);
    // The same ten sources, stepped mostly downwards for the tall canvas: the last item is at
    // 720,1530 here and at 1350,720 on the main one.
    tall_items += fmt::format(R"({}{{"name":"S{}","id":{},"pos":{{"x":{},"y":{}}},"align":5}})", i ? "," : "", i, i + 1,
                              i * 80, i * 170);
  }
  // "Tall" is left out of the top-level scene_order and listed under the vertical settings
  // instead. "Other" holds one item and serves as the target of the fade. Doubled braces are
  // literal ones to fmt.
  return fmt::format(
      R"({{"current_program_scene":"{0}","current_scene":"{0}","sources":[{1})"
      R"({{"id":"scene","versioned_id":"scene","name":"Main","settings":{{"id_counter":10,"items":[{2}]}}}},)"
      R"({{"id":"scene","versioned_id":"scene","name":"Tall","settings":{{"id_counter":10,"items":[{3}]}}}},)"
      R"({{"id":"scene","versioned_id":"scene","name":"Other","settings":{{"id_counter":1,"items":[{{"name":"S1","id":1}}]}}}}],)"
      R"("scene_order":[{{"name":"Main"}},{{"name":"Other"}}],)"
      R"("transitions":[{{"id":"fade_transition","name":"Fade","duration":20000,"settings":{{}}}}],)"
      R"("current_transition":"Fade","corvalith":{{"vertical":{{"on":true,"current_scene":"Tall","scene_order":[{{"name":"Tall"}}]}}}}}})",
      program, sources, main_items, tall_items);
}

// User plus system time of the whole process, on all its threads, counted from its start. Only the
// difference between two calls means anything here.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The counter is shared, so copies of a Tap count together and the engine's callback can keep it
// alive on its own.
struct Tap {
  std::shared_ptr<std::atomic<std::uint64_t>> frames = std::make_shared<std::atomic<std::uint64_t>>(0);
  ziroraraz::OutputId id{};
};

// With no scene given the request's scene stays unset, as for the main canvas; a name picks one
// scene of the same document. A tap that can't start ends the process, so callers get a running
// one.
Tap start_tap(ziroraraz::MediaEngine& engine, std::optional<std::string> scene, std::uint32_t w, std::uint32_t h) {
  Tap tap;
  ziroraraz::OutputRequest request;
  request.scene = std::move(scene);
  request.width = w;
  request.height = h;
  // The callback captures this copy of the pointer and not the local tap, which is gone once the
  // function returns.
  auto frames = tap.frames;
  auto id = engine.start_frame_tap(request, [frames](const ziroraraz::Nv12Frame&, std::uint64_t) { ++*frames; });
  if (!id) {
    std::fprintf(stderr, "frame tap: %s\n", ziroraraz::engine_error_text(id.error()).c_str());
    std::exit(1);
  }
  tap.id = *id;
  return tap;
}

// CPU milliseconds per frame of the main tap over the window.
double cpu_ms_per_frame(const Tap& main) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the warm-up
  // CPU time and frame count are read in the same order at both ends, so the two differences cover
  // nearly the same span. For example, 2.4 s of CPU over 120 frames gives 20 ms a frame.
  const double c0 = cpu_seconds();
  const auto f0 = main.frames->load();
  std::this_thread::sleep_for(kWindow);
  const double c1 = cpu_seconds();
  const auto f1 = main.frames->load();
  // With no new frames the result is 0.0, which avoids a division by zero.
  return f1 > f0 ? (c1 - c0) * 1000.0 / static_cast<double>(f1 - f0) : 0.0;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty. An even count gives
// the upper of the two middle values: for 30 samples, index 15.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::unique_ptr<studio::Stage> open_stage(std::string_view program, studio::Canvas canvas) {
  auto doc = json::parse_value(collection(program));
  auto stage = std::make_unique<studio::Stage>(std::move(*doc), canvas, studio::StageServices{});
  if (auto engine = studio::running_engine(*stage); !engine) {
    std::fprintf(stderr, "engine: %s\n", engine.error().text.c_str());
    std::exit(1);
  }
  return stage;
}

// Dereferences the result unchecked, so it is meant for a stage from open_stage, which exits when
// the engine doesn't start.
std::shared_ptr<ziroraraz::MediaEngine> engine_of(studio::Stage& stage) { return *studio::running_engine(stage); }

}  // namespace

int main() {
  constexpr studio::Canvas kMain{1920, 1080, 30};
  constexpr studio::Canvas kTall{studio::kVerticalWidth, studio::kVerticalHeight, 30};
  std::vector<double> alone, beside, second;
  for (int round = 0; round < kRounds; ++round) {
    {
      // One stage serves the first two measurements: the main tap runs through both, and the tall
      // tap is added between them. The block ends the stage before the second-engine case, so its
      // work doesn't count there.
      auto stage = open_stage("Main", kMain);
      auto engine = engine_of(*stage);
      const Tap main = start_tap(*engine, std::nullopt, 1920, 1080);
      alone.push_back(cpu_ms_per_frame(main));
      const Tap tall = start_tap(*engine, "Tall", studio::kVerticalWidth, studio::kVerticalHeight);
      beside.push_back(cpu_ms_per_frame(main));
      engine->stop_frame_tap(tall.id);
      engine->stop_frame_tap(main.id);
    }
    {
      auto stage = open_stage("Main", kMain);
      // "Tall" is the program scene of this second stage, so its tap needs no scene name.
      auto other = open_stage("Tall", kTall);
      auto engine = engine_of(*stage);
      auto second_engine = engine_of(*other);
      const Tap main = start_tap(*engine, std::nullopt, 1920, 1080);
      const Tap tall = start_tap(*second_engine, std::nullopt, studio::kVerticalWidth, studio::kVerticalHeight);
      second.push_back(cpu_ms_per_frame(main));
      second_engine->stop_frame_tap(tall.id);
      engine->stop_frame_tap(main.id);
    }
  }
  const double a = median(alone), b = median(beside), c = median(second);
  std::printf("CPU per frame (median of %d runs of %lld s, 30 fps, lavapipe):\n", kRounds,
              static_cast<long long>(kWindow.count()));
  std::printf("  main canvas alone:                          %7.2f ms\n", a);
  std::printf("  main + vertical canvas, same engine:        %7.2f ms  (added %.2f ms)\n", b, b - a);
  std::printf("  main + vertical canvas in a second engine:  %7.2f ms  (added %.2f ms)\n", c, c - a);
  // The ratio is skipped when the second engine added nothing measurable. With medians of 20, 26
  // and 32 ms it is 6 / 12 = 0.50, within the goal.
  if (c - a > 0)
    std::printf("  vertical canvas / second engine: %.2f (goal: at most 0.60)\n", (b - a) / (c - a));

  // A frame during a transition against a plain frame: the program picture composed
  // while a 20 s fade runs, and with nothing running.
  auto stage = open_stage("Main", kMain);
  auto engine = engine_of(*stage);
  // Times 30 pictures one after another; a missing picture ends the process before its time is
  // recorded.
  const auto frame_ms = [&] {
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
      const auto t = Clock::now();
      if (!engine->program_picture()) std::exit(1);
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    }
    return median(times);
  };
  const double plain = frame_ms();
  // The plain frames must be timed before this, as the fade isn't stopped afterwards. Its 20 s
  // have to outlast the 30 timed pictures.
  if (!engine->start_transition("Other", ziroraraz::transitions::Fade{}, 20000)) std::exit(1);
  const double fading = frame_ms();
  std::printf("Program picture, median of 30: plain %.2f ms, during a fade %.2f ms (ratio %.2f)\n", plain, fading,
              fading / plain);
  return 0;
}
