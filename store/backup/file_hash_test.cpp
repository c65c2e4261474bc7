/*
 * Compares hash_file with known SHA-256 digests of an empty, a short and a long file, and checks
 * that a missing file gives the system's error.
 */
#include "store/backup/file_hash.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

TEST(HashFile, GivesTheSizeAndDigestAcrossPiecesAndTheErrorOfAMissingFile) {
  testing::TempFolder dir;
  struct Case {
    std::string bytes;
    std::string sha256;
  };
  // 300,000 bytes are one full piece of 262,144 and 37,856 more, so the digest must carry over
  // between reads.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Longer than one piece of 256 KiB: 300,000 times "a".
      {std::string(300'000, 'a'), "12e1b9b179b29a4f7e5889b185d7ac71bff0ad1f49a7b391d0911b737a0f5381"},
  };
  for (const auto& c : cases) {
    const auto path = dir.path() / "backup.db";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before hash_file opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    auto hash = hash_file(path);
    ASSERT_TRUE(hash) << hash.error().message();
    EXPECT_EQ(hash->bytes, c.bytes.size());
    EXPECT_EQ(hash->sha256, c.sha256);
  }
  auto missing = hash_file(dir.path() / "gone.db");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace corvalith::store
