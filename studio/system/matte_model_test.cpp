/*
 * Runs the two-path check on real files in a temporary folder, passing the resolved path directly
 * so that the process-wide cell is left alone.
 */
#include "studio/system/matte_model.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "base/testing/scoped_env.hpp"

namespace corvalith::studio {
namespace {

TEST(MatteModel, BothTheChosenAndTheResolvedModelMustBeFiles) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("corvalith-matte-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "models");
  const auto file = dir / "model.onnx";
  std::ofstream(file) << "onnx";
  const auto folder = dir / "models";
  const auto missing = dir / "gone.onnx";
  {
    // These cases need the variable absent, since a value would replace each default path below.
    base::testing::ScopedEnv unset(kMatteModelVariable, nullptr);
    EXPECT_TRUE(matte_model_files_present(file.string(), file));
    EXPECT_FALSE(matte_model_files_present(folder.string(), file)) << "a folder is no model";
    EXPECT_FALSE(matte_model_files_present(missing.string(), file));
    EXPECT_FALSE(matte_model_files_present("", file));
    EXPECT_FALSE(matte_model_files_present(file.string(), folder)) << "the service's own path is a folder";
    EXPECT_FALSE(matte_model_files_present(file.string(), std::nullopt)) << "the service resolved none";
  }
  // The variable stands in for the default path, both ways.
  {
    // The default is a good file here, so only the variable can cause the false.
    base::testing::ScopedEnv gone(kMatteModelVariable, missing.c_str());
    EXPECT_FALSE(matte_model_files_present(file.string(), file));
  }
  {
    // The default is a folder here, so true shows the variable's file was used instead.
    base::testing::ScopedEnv chosen(kMatteModelVariable, file.c_str());
    EXPECT_TRUE(matte_model_files_present(folder.string(), file));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::studio
