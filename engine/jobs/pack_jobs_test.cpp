/*
 * Runs the pack jobs against the fixture's engine and folder: an export read back by an import, an
 * export whose folder can't be made, and the content hash before and after a media file is stored.
 * Each case also includes a call that must fail.
 */
#include "engine/jobs/pack_jobs.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/testing/test_engine.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {
namespace {

class PackJobs : public testing::EngineTest {};

TEST_F(PackJobs, APackExportMakesItsFolderAndAnImportReadsItBack) {
  // Two folder levels below the fixture's folder, so making only the last one would not be enough.
  const auto target = dir_.path() / "exports" / "nested" / "mine.corvapack";
  auto exported = run(export_pack_job(*engine_, target));
  ASSERT_TRUE(exported) << to_text(exported.error());
  EXPECT_TRUE(std::filesystem::is_regular_file(target));

  auto imported = run(import_pack_job(*engine_, target));
  EXPECT_TRUE(imported) << to_text(imported.error());
  auto missing = run(import_pack_job(*engine_, dir_.path() / "none.corvapack"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is<EngineError::Store>());
}

TEST_F(PackJobs, APackExportWhoseFolderCantBeMadeWritesNothing) {
  // A regular file takes the name the folder needs, so create_directories fails and export_pack_to
  // returns before it calls the store.
  std::ofstream(dir_.path() / "taken") << "a file";
  const auto target = dir_.path() / "taken" / "mine.corvapack";
  auto exported = run(export_pack_job(*engine_, target));
  ASSERT_FALSE(exported);
  EXPECT_TRUE(to_text(exported.error()).starts_with("file error: ")) << to_text(exported.error());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "taken" / "mine.corvapack.partial"));
}

TEST_F(PackJobs, TheBackupContentHashChangesWithAMediaFileAndOnlyThen) {
  auto hash = [&] { return run(backup_content_hash_job(*engine_)).value(); };
  const std::string empty = hash();
  EXPECT_EQ(empty.size(), 64u);
  EXPECT_EQ(hash(), empty);
  std::vector<std::uint8_t> sound(64, 0);
  // "OggS" is the signature that opens an Ogg page; the other 60 bytes stay zero.
  std::copy_n("OggS", 4, sound.begin());
  auto stored = store::store_media_file(engine_->store(), "a.ogg", sound, false);
  ASSERT_TRUE(stored);
  const std::string with_file = hash();
  EXPECT_NE(with_file, empty);
  // Hashing again with no change in between must give the same digits, or an unchanged store could
  // never be recognised.
  EXPECT_EQ(hash(), with_file);
  // With a table gone the job must answer an error, not a hash of whatever is left.
  sql("DROP TABLE media;");
  EXPECT_FALSE(run(backup_content_hash_job(*engine_)));
}

}  // namespace
}  // namespace corvalith::engine
