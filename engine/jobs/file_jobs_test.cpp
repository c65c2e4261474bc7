#include "engine/jobs/file_jobs.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

TEST(MoveDownloadedModel, AFinishedDownloadTakesItsPlaceAndAFailedMoveLeavesNoPart) {
  store::testing::TempFolder dir;
  const auto part = dir.path() / "voice.onnx.part";
  std::ofstream(part) << "weights";
  ASSERT_TRUE(move_downloaded_model(part, dir.path() / "voice.onnx"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "voice.onnx"));
  EXPECT_FALSE(std::filesystem::exists(part));

  std::ofstream(part) << "weights";
  auto refused = move_downloaded_model(part, dir.path() / "no-such-folder" / "voice.onnx");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("couldn't save the model: ")) << refused.error();
  EXPECT_FALSE(std::filesystem::exists(part));
}

}  // namespace
}  // namespace corvalith::engine
