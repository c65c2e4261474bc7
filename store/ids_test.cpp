/*
 * Checks the shape, order and variety of generated ids, with fixed inputs for the bit layout and
 * fresh ids for the rest.
 */
#include "store/ids.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace corvalith::store {
namespace {

TEST(Ids, UlidsAreLowerCaseCrockfordWithTheTimeFirst) {
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_ulid();
    ASSERT_EQ(id.size(), 26u);
    EXPECT_GE(id[0], '0');
    EXPECT_LE(id[0], '7');
    EXPECT_EQ(id.find_first_not_of("0123456789abcdefghjkmnpqrstvwxyz"), std::string::npos) << id;
  }
  // Known value: the time's 48 bits come first, then 16 and 64 random bits.
  EXPECT_EQ(ulid_text(0, 0, 0), "00000000000000000000000000");
  // 26 characters of 5 bits make 130, two more than the value has, so the first character carries
  // only 3 bits and can't pass '7'.
  EXPECT_EQ(ulid_text(0xFFFFFFFFFFFF, 0xFFFF, ~0ULL), "7zzzzzzzzzzzzzzzzzzzzzzzzz");
  // The first ten characters hold 3 + 9 * 5 = 48 bits, exactly the time.
  EXPECT_EQ(ulid_text(1469918176385, 0, 0).substr(0, 10), "01aryz6s41");
}

TEST(Ids, UlidsOfLaterMillisecondsSortLater) {
  const std::string a = new_ulid();
  // Within one millisecond the random bits would decide the order, so the two ids need different
  // times.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::string b = new_ulid();
  EXPECT_LT(a, b);
}

TEST(Ids, TokensAre32HexCharactersAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string t = random_hex_id();
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace corvalith::store
