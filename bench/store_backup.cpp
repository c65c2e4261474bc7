// VACUUM INTO of a large database under the writer lock: how long the copy
// holds the writer, and the longest wait a concurrent write sees meanwhile.
// The database is 64 MiB by default; CORVALITH_BENCH_BIG_DB=1 makes it 1 GiB
// (building it takes a minute or two).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "store/db/migrate.hpp"

namespace corvalith::store {
namespace {

using Clock = std::chrono::steady_clock;

// The process id in the name keeps two runs at once out of each other's files, and remove_all
// clears what an earlier process with the same id left behind. The folder itself isn't created
// here, only its path returned.
std::filesystem::path bench_folder(std::string_view name) {
  auto p = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-{}-{}", name, ::getpid());
  std::filesystem::remove_all(p);
  return p;
}

// The row count comes from the size asked for: 64 MiB is 67,108,864 bytes, which at 1100 a row
// gives 61,008 rows. They go in as seven transactions, the last clamped by std::min to rows 60,000
// to 61,007. The text is random hex, 960 characters from 480 bytes.
void fill(Database& db, std::int64_t bytes) {
  // About 1 KiB of event data per row, in transactions of 10,000 rows.
  const std::int64_t rows = bytes / 1100;
  for (std::int64_t done = 0; done < rows; done += 10000) {
    auto r = db.with_write_transaction([&](Connection& c) {
      return execute(c,
                     "WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                     "INSERT INTO events(id, platform, source_id, kind, origin, occurred_at, received_at, actor_id, "
                     "actor_name, data) SELECT 'e' || i, 'twitch', 's' || i, 'chat_message', 'live', i, i, "
                     "'u' || (i % 5000), 'name', '{\"type\":\"chat_message\",\"text\":\"' || hex(randomblob(480)) || "
                     "'\"}' FROM n",
                     {done, std::min(done + 9999, rows - 1)});
    });
    if (!r) std::abort();
  }
}

void BM_VacuumIntoBackup(benchmark::State& state) {
  // The variable's presence decides, not its value: even an empty one selects 1 GiB.
  const bool big = std::getenv("CORVALITH_BENCH_BIG_DB") != nullptr;
  const std::int64_t size = big ? (std::int64_t{1} << 30) : (std::int64_t{64} << 20);
  const auto folder = bench_folder("backup");
  auto db = migrate_database(folder);
  if (!db) std::abort();
  fill(*db, size);
  const auto file_bytes = std::filesystem::file_size(folder / "corvalith.db");

  for (auto _ : state) {
    // Both atomics are shared with the writer thread: this thread clears copying to end it, and
    // the writer reports its longest wait through the other.
    std::atomic<bool> copying{true};
    std::atomic<std::int64_t> longest_wait_us{0};
    std::thread writer([&] {
      while (copying.load()) {
        // The measured time runs from asking for the transaction to its end, so it holds the wait
        // for the writer lock plus the small write itself.
        const auto t0 = Clock::now();
        (void)db->with_write_transaction(
            [](Connection& c) { return execute(c, "INSERT OR REPLACE INTO counters(name, value) VALUES ('x', 1)"); });
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
        // A plain load and store are enough, since the writer thread alone changes this maximum.
        if (us > longest_wait_us.load()) longest_wait_us.store(us);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    // A head start, so the writer is already writing at its 5 ms pauses when the copy begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = Clock::now();
    auto r = db->backup_database("manual");
    const auto held_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    // The flag has to be cleared before the join, or the writer would loop on and the join never
    // return. Joining before the maximum is read also lets a write that was held up by the copy
    // finish and be counted.
    copying.store(false);
    writer.join();
    if (!r) state.SkipWithError(to_text(r.error()).c_str());
    state.counters["db_MiB"] = static_cast<double>(file_bytes) / (1 << 20);
    state.counters["writer_held_ms"] = static_cast<double>(held_ms);
    state.counters["longest_write_wait_ms"] = static_cast<double>(longest_wait_us.load()) / 1000.0;
    fmt::print("VACUUM INTO of {:.0f} MiB held the writer {} ms; a concurrent write waited at most {:.1f} ms\n",
               static_cast<double>(file_bytes) / (1 << 20), held_ms, longest_wait_us.load() / 1000.0);
  }
  std::filesystem::remove_all(folder);
}
// The library's own time includes the 20 ms head start and the join; the copy alone is in
// writer_held_ms.
BENCHMARK(BM_VacuumIntoBackup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace corvalith::store

BENCHMARK_MAIN();
