// The save queue: a burst of 10,000 saves of one document, which should
// collapse into a handful of writes, and saves of 1,000 documents, each
// written once. Reports what the callers pay to enqueue, the time until the
// disk holds everything, and how many writes really happened.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "store/durable/durable.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::store {
namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path bench_folder(std::string_view name) {
  auto p = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-{}-{}", name, ::getpid());
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// About the size of a Studio library with a few dozen entries.
std::string document(int n) { return fmt::format("{{\"n\":{},\"pad\":\"{}\"}}", n, std::string(2000, 'x')); }

void run_burst(benchmark::State& state, int documents, int saves_each) {
  const auto folder = bench_folder("save-queue");
  std::atomic<std::int64_t> writes{0};
  SaveWriter counting = [&](const std::filesystem::path& p, std::string_view b) {
    ++writes;
    return save_file_with_bak(p, b);
  };
  double enqueue_us = 0;
  std::int64_t total_writes = 0;
  for (auto _ : state) {
    writes = 0;
    const auto t0 = Clock::now();
    for (int s = 0; s < saves_each; ++s) {
      for (int d = 0; d < documents; ++d) {
        enqueue_save(folder / fmt::format("doc{}.json", d), SaveJob{SaveJob::Save{document(s), counting}});
      }
    }
    const auto t1 = Clock::now();
    if (!wait_for_saves(std::chrono::minutes(5))) state.SkipWithError("the queue did not drain");
    enqueue_us += std::chrono::duration<double, std::micro>(t1 - t0).count();
    total_writes += writes.load();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["enqueue_us_per_save"] = enqueue_us / n / (documents * saves_each);
  state.counters["writes"] = static_cast<double>(total_writes) / n;
  state.counters["saves"] = documents * saves_each;
  std::filesystem::remove_all(folder);
}

void BM_TenThousandSavesOfOneDocument(benchmark::State& state) { run_burst(state, 1, 10000); }
void BM_OneThousandDocuments(benchmark::State& state) { run_burst(state, 1000, 1); }

BENCHMARK(BM_TenThousandSavesOfOneDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OneThousandDocuments)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace corvalith::store

BENCHMARK_MAIN();
