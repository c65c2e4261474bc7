#include "engine/jobs/pack_jobs.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class PackJobs : public testing::EngineTest {};

TEST_F(PackJobs, APackExportMakesItsFolderAndAnImportReadsItBack) {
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
  std::ofstream(dir_.path() / "taken") << "a file";
  const auto target = dir_.path() / "taken" / "mine.corvapack";
  auto exported = run(export_pack_job(*engine_, target));
  ASSERT_FALSE(exported);
  EXPECT_TRUE(to_text(exported.error()).starts_with("file error: ")) << to_text(exported.error());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "taken" / "mine.corvapack.partial"));
}

}  // namespace
}  // namespace corvalith::engine
