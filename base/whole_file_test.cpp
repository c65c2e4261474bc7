/*
 * Reads real files in a folder of its own for each test, covering the limit, the error codes and a
 * file whose size is reported as 0.
 */
#include "base/whole_file.hpp"

#include <gtest/gtest.h>

#include <fstream>


namespace corvalith::base {
namespace {

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("corvalith-whole-file-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(WholeFileTest, ReadsUpToTheLimitAndSaysWhyNot) {
  const auto file = dir_ / "f";
  // The temporary stream closes at the end of this statement, before the first read. 70,000 bytes
  // need more than one 65,536-byte chunk.
  std::ofstream(file) << std::string(70'000, 'x');
  EXPECT_EQ(read_whole_file(file).value().size(), 70'000u);
  EXPECT_EQ(read_whole_file(file, 70'000).value().size(), 70'000u);
  EXPECT_EQ(read_whole_file(file, 69'999).error(), std::errc::file_too_large);
  EXPECT_EQ(read_whole_file(dir_).error(), std::errc::is_a_directory);
  EXPECT_EQ(read_whole_file(dir_ / "none").error(), std::errc::no_such_file_or_directory);
  EXPECT_NE(read_whole_file("/proc/self/stat").value().find(')'), std::string::npos) << "files of no size read too";
}

}  // namespace
}  // namespace corvalith::base
