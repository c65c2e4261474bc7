/*
 * Runs the lookup against a fake finder that gives each known name an address of its own, then
 * hides one name at a time.
 */
#include "wincam/mf_function_table.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace corvalith::wincam {
namespace {

TEST(MfFunctionTable, AllEightInTheNamesOrderOrNone) {
  // Only the addresses are used, so the contents can stay unset.
  char slots[8];
  const auto find_all = [&](const char* name) -> void* {
    for (std::size_t i = 0; i < kMfFunctionNames.size(); ++i) {
      if (std::strcmp(name, kMfFunctionNames[i]) == 0) return &slots[i];
    }
    return nullptr;
  };
  const auto table = look_up_mf_functions(find_all);
  ASSERT_TRUE(table.has_value());
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ((*table)[i], &slots[i]) << kMfFunctionNames[i];
  // The loop above compares against the same array of names and wouldn't notice a reordering, so
  // two positions are fixed here.
  EXPECT_STREQ(kMfFunctionNames[1], "MFCreateAttributes");
  EXPECT_STREQ(kMfFunctionNames[6], "MFCreateMemoryBuffer");

  // Without MFCreateMemoryBuffer there is no table, MFCreateAttributes and all.
  for (const std::string missing : {"MFCreateMemoryBuffer", "MFCreateEventQueue", "MFGetSystemTime"}) {
    // The hidden names stand at indices 6, 0 and 7, so a late, a first and a last failure are all
    // covered.
    const auto table_without =
        look_up_mf_functions([&](const char* name) -> void* { return missing == name ? nullptr : find_all(name); });
    EXPECT_FALSE(table_without.has_value()) << missing;
  }
}

}  // namespace
}  // namespace corvalith::wincam
