/*
 * Runs the set-aside step on real files in a temporary folder, passing the time in so that
 * expected file names can be written out in full. The fixture fixes the time zone and offers small
 * write and read helpers; the tests then check which files remain and what they hold.
 */
#include "studio/scenes/collection_set_aside.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

using std::chrono::system_clock;

// 2026-12-17 03:15:42 UTC.
const system_clock::time_point kAt = system_clock::from_time_t(1797477342);

class CollectionSetAside : public ::testing::Test {
 protected:
  // The stamp comes from localtime_r, so without a fixed zone the expected names would shift with
  // the machine's own; tzset makes the new TZ take effect.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void write(const std::filesystem::path& p, std::string_view text) { std::ofstream(p) << text; }
  std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  store::testing::TempFolder dir_;
};

TEST_F(CollectionSetAside, NamesCarryTheLocalStamp) {
  EXPECT_EQ(set_aside_path("/c/Main.json", kAt), "/c/Main.json.removed-20261217-031542");
  // With no extension to replace, replace_extension appends one, so both paths give the same name.
  EXPECT_EQ(set_aside_path("/c/Main", kAt), "/c/Main.json.removed-20261217-031542");
}

TEST_F(CollectionSetAside, TheOldFileStaysUnderItsStampAndItsCopyGoes) {
  const auto main = dir_.path() / "Main.json";
  write(main, "{\"old\":1}");
  write(dir_.path() / "Main.json.bak", "{}");
  set_aside_collection_file(main, kAt);
  set_aside_collection_file(main, kAt + std::chrono::seconds(1));  // nothing there any more
  write(main, "{\"old\":2}");
  // Two seconds on, the stamp ends in 031544, so the second file does not land on the first.
  set_aside_collection_file(main, kAt + std::chrono::seconds(2));

  EXPECT_FALSE(std::filesystem::exists(main));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Main.json.bak"));
  EXPECT_EQ(read(dir_.path() / "Main.json.removed-20261217-031542"), "{\"old\":1}");
  EXPECT_EQ(read(dir_.path() / "Main.json.removed-20261217-031544"), "{\"old\":2}");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Main.json.removed-20261217-031543"));
}

TEST_F(CollectionSetAside, ANewNameMovesNothingAndStillDropsAStaleCopy) {
  const auto fresh = dir_.path() / "Fresh.json";
  write(dir_.path() / "Fresh.json.bak", "{}");
  set_aside_collection_file(fresh, kAt);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Fresh.json.bak"));
  // An empty folder also shows that no set-aside file was made for the missing original.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 0);
}

}  // namespace
}  // namespace corvalith::studio
