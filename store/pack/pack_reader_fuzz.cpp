// Fuzzes the pack reader with arbitrary archives: opening, the manifest and
// table entries, the checks each row gets before it is merged, and the copy
// of the media entries. Whatever the input, no file may appear but the input
// itself and media files named by safe ids.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/testing/fuzz_target.hpp"
#include "store/db/migrate.hpp"
#include "store/pack/pack_reader.hpp"
#include "store/pack/pack_row_checks.hpp"
#include "store/tables/design/media.hpp"

namespace {

const std::filesystem::path& work_folder() {
  static const std::filesystem::path folder = corvalith::base::testing::fuzz_work_folder("pack");
  return folder;
}

// An empty store of its own, outside the folder whose files are checked;
// the row checks only read it.
corvalith::store::Database& rows_database() {
  static corvalith::store::Database* db = [] {
    auto opened = corvalith::store::migrate_database(corvalith::base::testing::fuzz_work_folder("pack-rows"));
    if (!opened) std::abort();
    return new corvalith::store::Database(std::move(*opened));
  }();
  return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::store;
  const auto& root = work_folder();
  const auto input = root / "in.corvapack";
  const auto out = root / "out";
  {
    std::ofstream f(input, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto opened = open_pack(input);
  if (opened) {
    auto checked = rows_database().with_reader_connection([&](Connection& c) -> StoreStatus {
      for (auto& table : opened->tables) {
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
          auto problem = pack_row_problem(c, table.table, table.rows[i], {});
          if (!problem) return std::unexpected(std::move(problem.error()));
          (void)pack_row_name(table.rows[i], i);
        }
      }
      return {};
    });
    // Only the database itself can fail a check; a row's fault is its answer.
    if (!checked) {
      std::fprintf(stderr, "row check failed: %s\n", to_text(checked.error()).c_str());
      std::abort();
    }
    std::filesystem::create_directories(out);
    // Every id asked for, so that every media entry is copied.
    std::set<std::string, std::less<>> wanted;
    for (std::uint64_t i = 0; i < opened->archive.entry_count(); ++i) {
      if (auto info = opened->archive.entry(i); info && info->name.starts_with("media/")) wanted.insert(info->name.substr(6));
    }
    auto ids = extract_pack_media(opened->archive, out, wanted);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.path() == input || e.path() == out) continue;
      if (e.path().parent_path() != out || !is_safe_media_id(e.path().filename().string())) {
        std::fprintf(stderr, "unexpected file %s\n", e.path().c_str());
        std::abort();
      }
    }
    if (ids) {
      for (const auto& id : *ids) {
        if (!is_safe_media_id(id)) std::abort();
      }
    }
    std::filesystem::remove_all(out);
  }
  return 0;
}
