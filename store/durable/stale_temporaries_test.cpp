/*
 * Checks the name parser by itself, then a whole cleanup on a temporary folder holding files that
 * must go beside near misses that must stay. The files are real and the process ids are either
 * this process's own or one too high to exist, so the outcome doesn't depend on what else is
 * running.
 */
#include "store/durable/stale_temporaries.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "store/durable/durable.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

void touch(const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(StaleTemporaries, TheirNames) {
  EXPECT_EQ(temporary_owner("running.json.4242.7.tmp"), 4242);
  // Ties the parser to the function that makes the names, so a change to one format without the
  // other fails here.
  EXPECT_EQ(temporary_owner(next_temporary_path("library.json").filename().string()), static_cast<long>(::getpid()));
  // Each name breaks one part of the pattern: "a.12.tmp" has one number where two are needed,
  // ".12.3.tmp" has no file name before the id, and "a..3.tmp" has an empty id.
  for (const char* other : {"notes.tmp", "a.12.tmp", ".12.3.tmp", "a.x.3.tmp", "a.12.3.tmp.bak", "a.12.3", "a..3.tmp"}) {
    EXPECT_EQ(temporary_owner(other), std::nullopt) << other;
  }
}

// What writes killed part way leave behind goes at the next start; what a
// running process writes, and what isn't ours, stays.
TEST(StaleTemporaries, OnlyLeftoversOfOurOwnNamingGo) {
  testing::TempFolder dir;
  const auto& d = dir.path();
  const std::string dead = ".999999999.";  // above any process id
  const std::string mine = "." + std::to_string(::getpid()) + ".";
  const std::filesystem::path gone[] = {
      d / ("running.json" + dead + "3.tmp"),
      d / "studio" / ("library.json" + dead + "0.tmp"),
      d / "backups" / "1700000000000-manual.db.partial",
      d / "tmp" / "import-01hq3v5w7x9y0z1a2b3c4d5e6f" / "MEDIA1",
      d / "tmp" / "design-01hq3v5w7x9y0z1a2b3c4d5e6f" / "abc",
  };
  // The file under "studio/deeper" has a dead owner and still stays, since it lies one level below
  // where the cleanup looks.
  const std::filesystem::path kept[] = {
      d / ("running.json" + mine + "4.tmp"),
      d / "notes.tmp",
      d / "studio" / "deeper" / ("library.json" + dead + "0.tmp"),
      d / "backups" / "1700000000000-manual.db",
      d / "tmp" / "mine-elsewhere",
      d / "corvalith.db",
  };
  for (const auto& p : gone) touch(p);
  for (const auto& p : kept) touch(p);
  // An id in use again, by whatever runs under it now, keeps nothing old.
  const auto reused = d / ("settings.json" + mine + "9.tmp");
  touch(reused);
  // Two hours is past the one-hour limit, so the file goes even though its id is this running
  // process.
  std::filesystem::last_write_time(reused, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  // The five entries of `gone` and the reused one; an import folder counts once, whatever it
  // holds.
  EXPECT_EQ(remove_stale_temporaries(d), 6u);
  EXPECT_FALSE(std::filesystem::exists(reused));
  for (const auto& p : gone) EXPECT_FALSE(std::filesystem::exists(p)) << p;
  // The loop above only shows that the file inside went; the folder itself must go too.
  EXPECT_FALSE(std::filesystem::exists(d / "tmp" / "import-01hq3v5w7x9y0z1a2b3c4d5e6f"));
  for (const auto& p : kept) EXPECT_TRUE(std::filesystem::exists(p)) << p;
  EXPECT_EQ(remove_stale_temporaries(d), 0u);
}

}  // namespace
}  // namespace corvalith::store
