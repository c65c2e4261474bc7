// Pack export and import with 1,000 rows and 50 or 200 MiB of media (4 MiB
// pictures): the time of each, and the peak memory of the process during it,
// which should stay flat as the media grow.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <fmt/format.h>

#include "store/db/migrate.hpp"
#include "store/pack/pack_export.hpp"
#include "store/pack/pack_import.hpp"

namespace corvalith::store {
namespace {

// Must stay a multiple of 8, because the pictures are filled eight bytes at a time with memcpy.
constexpr std::size_t kFileBytes = 4u << 20;

// Unlike a bare path, the folder is created here, since the benchmarks write their pack file
// straight into it beside the database folders.
std::filesystem::path bench_folder(std::string_view name) {
  auto p = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-{}-{}", name, ::getpid());
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// Resets the process's peak resident size; the next read gives the peak since.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// VmHWM is the peak resident size in kB. For a line such as "VmHWM:   51200 kB", substr drops the
// six-character label, stod skips the blanks and stops at the unit, and 51200 / 1024 gives 50 MiB.
// Without such a line the result is 0.
double peak_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

Database filled(const std::filesystem::path& folder, std::size_t media_mib) {
  auto db = migrate_database(folder);
  if (!db) std::abort();
  auto rows = db->with_write_transaction([](Connection& c) {
    return execute(c,
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                   "INSERT INTO quotes(text, added_by, at) SELECT 'quote number ' || i || ' ' || hex(randomblob(60)), "
                   "'mod', i FROM n");
  });
  if (!rows) std::abort();
  std::filesystem::create_directories(folder / "media");
  // A fixed seed gives the same pictures on each run, and random bytes leave compression nothing
  // to gain, so the media keep their size in a pack.
  std::mt19937_64 rng(7);
  std::string bytes(kFileBytes, '\0');
  // The division rounds down to whole files: 50 MiB gives 12 pictures, 48 MiB in all, and 200 MiB
  // gives 50.
  for (std::size_t i = 0; i < media_mib * (1u << 20) / kFileBytes; ++i) {
    for (std::size_t j = 0; j < bytes.size(); j += 8) {
      const std::uint64_t v = rng();
      std::memcpy(bytes.data() + j, &v, 8);
    }
    // The PNG signature goes in after the random fill, which would otherwise overwrite it.
    std::memcpy(bytes.data(), "\x89PNG\r\n\x1a\n", 8);
    // The same id names the file and keys its media row, which is what ties the two together.
    const std::string id = fmt::format("01HBENCHMEDIA{:04}", i);
    // The temporary stream closes at the end of this statement, so the file is written out before
    // its row is added.
    std::ofstream(folder / "media" / id, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    auto r = db->with_write_transaction([&](Connection& c) {
      return execute(c,
                     "INSERT INTO media(id, kind, name, mime, bytes, sha256, created_at) VALUES "
                     "(?1, 'image', 'p', 'image/png', ?2, 'x', 1)",
                     {id, static_cast<std::int64_t>(bytes.size())});
    });
    if (!r) std::abort();
  }
  return std::move(*db);
}

void BM_ExportPack(benchmark::State& state) {
  const auto folder = bench_folder("pack-export");
  Database db = filled(folder / "data", static_cast<std::size_t>(state.range(0)));
  double peak = 0;
  for (auto _ : state) {
    // Resetting here leaves the memory peak of filling the database out of the figure. The peak
    // restarts from what is resident now, so it is the whole process's size, not the export's
    // share alone.
    reset_peak();
    auto m = export_pack(db, folder / "out.corvapack", "bench");
    if (!m) state.SkipWithError(to_text(m.error()).c_str());
    peak = std::max(peak, peak_mib());
  }
  state.counters["media_mib"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_mib"] = peak;
  std::filesystem::remove_all(folder);
}

void BM_ImportPack(benchmark::State& state) {
  const auto folder = bench_folder("pack-import");
  {
    // The inner scope destroys the source database before its folder is removed below.
    Database source = filled(folder / "source", static_cast<std::size_t>(state.range(0)));
    if (!export_pack(source, folder / "in.corvapack", "bench")) std::abort();
  }
  std::filesystem::remove_all(folder / "source");
  double peak = 0;
  for (auto _ : state) {
    // Clearing the old target and migrating a new one stay out of the time. Each import thus meets
    // a fresh database, and the previous iteration's is already destroyed when its folder goes.
    state.PauseTiming();
    std::filesystem::remove_all(folder / "target");
    auto db = migrate_database(folder / "target");
    if (!db) std::abort();
    state.ResumeTiming();
    // Comes after the migration, so the peak covers only the import.
    reset_peak();
    auto summary = import_pack(*db, folder / "in.corvapack");
    if (!summary) state.SkipWithError(to_text(summary.error()).c_str());
    peak = std::max(peak, peak_mib());
  }
  state.counters["media_mib"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_mib"] = peak;
  std::filesystem::remove_all(folder);
}

// Each Arg is the media size in MiB and makes its own run; comparing peak_rss_mib between 50 and
// 200 shows whether memory grows with the media. Real time is used because waiting on the disk
// doesn't count as CPU time.
BENCHMARK(BM_ExportPack)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ImportPack)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace corvalith::store

BENCHMARK_MAIN();
