// The Studio's scene document: an OBS-format collection of 50 scenes and 500
// sources opened to its first composed frame, beside OBS Studio 29 opening the same
// file to its first rendered frame in the same run; 10,000 item-transform edits
// through the edit frame (edits a second, and the share the engine's part takes);
// and the memory the open document takes against the file's size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "studio/document/collection_check.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/item_transform_edit.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace {

using namespace corvalith;
using Clock = std::chrono::steady_clock;

constexpr int kScenes = 50;
constexpr int kSources = 500;
constexpr int kEdits = 10000;

// 450 colour sources and 50 texts, shown ten to a scene, the way OBS writes them.
std::string collection() {
  std::string sources;
  for (int i = 0; i < kSources; ++i) {
    if (i % 10 == 9) {
      sources += fmt::format(R"({{"id":"text_ft2_source","versioned_id":"text_ft2_source_v2","name":"Text {}",)"
                             R"("settings":{{"text":"Line {}","font":{{"face":"DejaVu Sans","size":32,"style":"Book","flags":0}}}},)"
                             R"("enabled":true,"flags":0,"mixers":0,"muted":false,"volume":1.0,"sync":0,"filters":[],)"
                             R"("hotkeys":{{}},"private_settings":{{}}}},)",
                             i, i);
    } else {
      sources += fmt::format(R"({{"id":"color_source","versioned_id":"color_source_v3","name":"Colour {}",)"
                             R"("settings":{{"color":{},"width":{},"height":{}}},"enabled":true,"flags":0,"mixers":0,)"
                             R"("muted":false,"volume":1.0,"sync":0,"filters":[],"hotkeys":{{}},"private_settings":{{}}}},)",
                             i, 4278190080U + static_cast<unsigned>(i) * 2654435U % 16777216U, 160 + i % 7 * 40,
                             90 + i % 5 * 30);
    }
  }
  std::string order;
  for (int s = 0; s < kScenes; ++s) {
    std::string items;
    for (int k = 0; k < kSources / kScenes; ++k) {
      const int i = s * (kSources / kScenes) + k;
      const std::string name = i % 10 == 9 ? fmt::format("Text {}", i) : fmt::format("Colour {}", i);
      items += fmt::format(R"({}{{"name":"{}","id":{},"visible":true,"locked":false,"pos":{{"x":{}.0,"y":{}.0}},)"
                           R"("rot":0.0,"scale":{{"x":1.0,"y":1.0}},"align":5,"bounds_type":0,"bounds_align":0,)"
                           R"("bounds":{{"x":0.0,"y":0.0}},"crop_left":0,"crop_top":0,"crop_right":0,"crop_bottom":0,)"
                           R"("scale_filter":"disable","blend_method":"default","blend_type":"normal","private_settings":{{}}}})",
                           k ? "," : "", name, k + 1, k * 170 % 1700, k * 97 % 900);
    }
    sources += fmt::format(R"({{"id":"scene","versioned_id":"scene","name":"Scene {}","settings":{{"id_counter":{},)"
                           R"("custom_size":false,"items":[{}]}},"enabled":true,"flags":0,"mixers":0,"muted":false,)"
                           R"("volume":1.0,"sync":0,"filters":[],"hotkeys":{{}},"private_settings":{{}}}}{})",
                           s, kSources / kScenes, items, s + 1 < kScenes ? "," : "");
    order += fmt::format(R"({}{{"name":"Scene {}"}})", s ? "," : "", s);
  }
  return fmt::format(R"({{"name":"bench","current_scene":"Scene 0","current_program_scene":"Scene 0",)"
                     R"("scene_order":[{}],"sources":[{}],"groups":[],"transitions":[],"current_transition":"Fade",)"
                     R"("transition_duration":300,"quick_transitions":[],"modules":{{}}}})",
                     order, sources);
}

const std::string& collection_text() {
  static const std::string text = collection();
  return text;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::unique_ptr<studio::Stage> open_stage(const std::string& text) {
  auto doc = studio::read_collection(text);
  if (!doc) {
    fmt::print(stderr, "the collection doesn't read: {}\n", doc.error().text);
    std::exit(1);
  }
  return std::make_unique<studio::Stage>(std::move(*doc), studio::Canvas{1920, 1080, 30});
}

// From the file's text to the first composed frame of the program.
double open_to_first_frame_ms() {
  const auto start = Clock::now();
  auto stage = open_stage(collection_text());
  auto engine = studio::running_engine(*stage);
  if (!engine) {
    fmt::print(stderr, "the engine didn't start: {}\n", engine.error().text);
    std::exit(1);
  }
  auto picture = (*engine)->program_picture();
  benchmark::DoNotOptimize(picture);
  return ms_since(start);
}

void BM_OpenToFirstComposedFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(open_to_first_frame_ms() / 1000.0);
  }
}
BENCHMARK(BM_OpenToFirstComposedFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Ten thousand drags: an item's whole transform written through the edit frame, the
// running engine taking each in place. The same edits with the refresh held back (a
// pause over the whole run) cost the document's part alone; the rest is the refresh.
double transform_edits_ms(bool refresh) {
  auto stage = open_stage(collection_text());
  if (!studio::running_engine(*stage)) std::exit(1);
  auto box = studio::item_box(*stage, "Scene 0", 1);
  if (!box) std::exit(1);
  std::optional<studio::SyncPause> pause;
  if (!refresh) pause.emplace(*stage);
  const auto start = Clock::now();
  for (int k = 0; k < kEdits; ++k) {
    box->x = static_cast<float>(k % 1000);
    box->y = static_cast<float>(k % 500);
    const auto id = 1 + k % (kSources / kScenes);
    if (!studio::apply_item_transform(*stage, "Scene 0", id, *box)) std::exit(1);
  }
  return ms_since(start);
}

void BM_ItemTransformEdits(benchmark::State& state) {
  double with = 0, without = 0;
  for (auto _ : state) {
    with = transform_edits_ms(true);
    without = transform_edits_ms(false);
    state.SetIterationTime(with / 1000.0);
  }
  state.counters["edits"] = kEdits;
  state.counters["held_back_ms"] = without;
  state.counters["edits_per_s"] = kEdits / (with / 1000.0);
  state.counters["refresh_share_pct"] = 100.0 * std::max(0.0, with - without) / with;
}
BENCHMARK(BM_ItemTransformEdits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// An ordinary edit (one item placed) with the whole refresh: the document handed to
// the engine as a change of scenes, then the apply pass; against the same edits with
// the refresh held back.
void BM_PlacementEditsWithTheRefresh(benchmark::State& state) {
  constexpr int kPlacements = 1000;
  double with = 0, without = 0;
  for (auto _ : state) {
    for (const bool refresh : {true, false}) {
      auto stage = open_stage(collection_text());
      if (!studio::running_engine(*stage)) std::exit(1);
      std::optional<studio::SyncPause> pause;
      if (!refresh) pause.emplace(*stage);
      const auto start = Clock::now();
      for (int k = 0; k < kPlacements; ++k) {
        if (!studio::place_item_at(*stage, "Scene 0", 1 + k % 10, static_cast<float>(k % 900), 10)) std::exit(1);
      }
      (refresh ? with : without) = ms_since(start);
    }
    state.SetIterationTime(with / 1000.0);
  }
  state.counters["edits"] = kPlacements;
  state.counters["held_back_ms"] = without;
  state.counters["edits_per_s"] = kPlacements / (with / 1000.0);
  state.counters["refresh_share_pct"] = 100.0 * std::max(0.0, with - without) / with;
}
BENCHMARK(BM_PlacementEditsWithTheRefresh)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenDocumentMemory(benchmark::State& state) {
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    auto stage = open_stage(collection_text());
    const auto after = mallinfo2().uordblks;
    state.counters["file_kib"] = static_cast<double>(collection_text().size()) / 1024.0;
    state.counters["document_kib"] = static_cast<double>(after - before) / 1024.0;
    state.counters["document_per_file_byte"] = static_cast<double>(after - before) / static_cast<double>(collection_text().size());
    benchmark::DoNotOptimize(stage);
  }
}
BENCHMARK(BM_OpenDocumentMemory)->Iterations(1);

// OBS Studio 29 opening the same file: from its launch to its first rendered frame
// of the collection, as obs-websocket reports it (the peer of the Studio's tests).
std::vector<double> obs_first_frame_ms(int runs) {
  std::vector<double> out;
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("studio-bench-{}", getpid());
  std::filesystem::create_directories(dir);
  const auto file = dir / "bench.json";
  std::ofstream(file) << collection_text();
  for (int k = 0; k < runs; ++k) {
    const auto report = dir / "report.json";
    const auto command = fmt::format("/usr/bin/python3 {}/studio/testing/obs_peer.py load {} --canvas 1920x1080 "
                                     "--tmpdir {} > {} 2> {}",
                                     CORVALITH_SOURCE_DIR_PATH, file.string(), dir.string(), report.string(),
                                     (dir / "peer.txt").string());
    if (std::system(command.c_str()) != 0) break;
    std::ifstream in(report);
    std::stringstream s;
    s << in.rdbuf();
    auto value = json::parse_value(s.str());
    if (!value || !value->contains("first_frame_s")) break;
    out.push_back((*value)["first_frame_s"].get<double>() * 1000.0);
  }
  std::filesystem::remove_all(dir);
  return out;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // A run of some of the benchmarks (--benchmark_filter) leaves OBS out.
  const bool filtered = std::any_of(argv + 1, argv + argc, [](const char* a) {
    return std::string_view(a).starts_with("--benchmark_filter");
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (filtered) {
    benchmark::Shutdown();
    return 0;
  }
  std::vector<double> ours;
  for (int k = 0; k < 3; ++k) ours.push_back(open_to_first_frame_ms());
  const auto obs = obs_first_frame_ms(3);
  fmt::print("\n{} scenes, {} sources, {} KiB of JSON\n", kScenes, kSources, collection_text().size() / 1024);
  fmt::print("ours: open to the first composed frame, median of 3: {:.0f} ms\n", median(ours));
  if (obs.empty()) {
    fmt::print("OBS Studio 29: couldn't run here (obs_peer.py), no baseline\n");
  } else {
    fmt::print("OBS Studio 29: launch to the first rendered frame of the collection, median of {}: {:.0f} ms\n",
               obs.size(), median(obs));
    fmt::print("ours / OBS: {:.2f} (goal: at most 0.5)\n", median(ours) / median(obs));
  }
  benchmark::Shutdown();
  return 0;
}
