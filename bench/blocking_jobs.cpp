// Blocking jobs: 10,000 small store reads, each one job on the blocking pool
// awaited by a task, against the same reads called directly on one thread; the
// difference is the cost of one job ("job_overhead_us"). And the load of every
// settings document at start, one job per key, on a database where each key
// has its row.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "base/async/runtime.hpp"
#include "bench/ratio_reporter.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"

namespace {

using namespace corvalith;

constexpr int kJobs = 10'000;

struct Fixture {
  std::filesystem::path folder;
  async::Runtime runtime;
  engine::EngineRef engine;

  explicit Fixture(const char* name)
      : folder(std::filesystem::temp_directory_path() /
               (std::string("corvalith-bench-jobs-") + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto db = store::migrate_database(folder);
    if (!db) return;
    engine = std::make_shared<engine::Engine>(engine::EngineParts{
        runtime.executor(), std::make_shared<store::Database>(std::move(*db)), folder, engine::EnvConfig{},
        std::make_shared<store::MemorySecrets>(), engine::SettingsState{}});
  }
  ~Fixture() {
    engine.reset();
    runtime.shutdown();
    std::filesystem::remove_all(folder);
  }
};

// Every key of the table with its row, as on a database in use.
void fill_every_setting(engine::Engine& e) {
  engine::for_each_setting_doc([&]<class S>(S) {
    if constexpr (S::missing == engine::MissingSetting::fallback) {
      (void)engine::save_setting_doc<S>(e.store(), S::fallback());
    } else {
      (void)engine::save_setting_doc<S>(e.store(), typename S::Doc{});
    }
  });
}

double micros_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

async::Task<void> reads_as_jobs(engine::EngineRef e) {
  for (int i = 0; i < kJobs; ++i) {
    auto job = engine::run_blocking(*e, [](store::Database& db) { return engine::read_setting(db, "engine"); });
    auto text = co_await std::move(job);
    benchmark::DoNotOptimize(text);
  }
}

void reads_direct(engine::Engine& e) {
  for (int i = 0; i < kJobs; ++i) {
    auto text = engine::read_setting(e.store(), "engine");
    benchmark::DoNotOptimize(text);
  }
}

// Both loops in every iteration, so the overhead is measured on one machine
// state; the benchmark's own time is that of the jobs.
void BM_SmallReadsAsJobs(benchmark::State& state) {
  Fixture f("pool");
  if (!f.engine) return state.SkipWithError("no database");
  fill_every_setting(*f.engine);
  double pool_us = 0;
  double direct_us = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto failed = async::block_on(f.runtime.executor(), reads_as_jobs(f.engine));
    pool_us += micros_since(t0);
    if (failed) return state.SkipWithError(failed->message.c_str());
    state.PauseTiming();
    const auto t1 = std::chrono::steady_clock::now();
    reads_direct(*f.engine);
    direct_us += micros_since(t1);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(kJobs) * static_cast<double>(state.iterations());
  state.counters["per_job_us"] = pool_us / n;
  state.counters["per_direct_call_us"] = direct_us / n;
  state.counters["job_overhead_us"] = (pool_us - direct_us) / n;
}

void BM_SmallReadsDirect(benchmark::State& state) {
  Fixture f("direct");
  if (!f.engine) return state.SkipWithError("no database");
  fill_every_setting(*f.engine);
  for (auto _ : state) reads_direct(*f.engine);
}

template <class S>
async::Task<void> load_one(engine::EngineRef e) {
  auto job = engine::load_setting_job<S>(*e);
  auto loaded = co_await std::move(job);
  benchmark::DoNotOptimize(loaded);
}

// One after another, as the start awaits them.
async::Task<void> load_every_setting(engine::EngineRef e) {
  std::vector<async::Task<void>> loads;
  engine::for_each_setting_doc([&]<class S>(S) { loads.push_back(load_one<S>(e)); });
  for (auto& load : loads) co_await std::move(load);
}

void BM_LoadEverySettingAtStart(benchmark::State& state) {
  Fixture f("settings");
  if (!f.engine) return state.SkipWithError("no database");
  fill_every_setting(*f.engine);
  for (auto _ : state) {
    auto failed = async::block_on(f.runtime.executor(), load_every_setting(f.engine));
    if (failed) return state.SkipWithError(failed->message.c_str());
  }
  state.counters["keys"] = static_cast<double>(std::tuple_size_v<engine::SettingDocs>);
}

}  // namespace

BENCHMARK(BM_SmallReadsAsJobs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallReadsDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadEverySettingAtStart)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  // Timed in real time, so the runs carry the "/real_time" suffix.
  return bench::run_with_ratios(argc, argv, {{"BM_SmallReadsAsJobs/real_time", "BM_SmallReadsDirect/real_time"}});
}
