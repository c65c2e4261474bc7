/*
 * Pins exact ids, so a change to the hash, the field order or the separator fails here before it
 * can give known rows new ids; an absent last field must equal an empty one.
 */
#include "twitch/row_fingerprint.hpp"

#include <gtest/gtest.h>

namespace corvalith::twitch {
namespace {

TEST(RowFingerprintTest, KnownIdsOfTheFiveFields) {
  EXPECT_EQ(fnv_row_id(1'700'000'000'000, "Ann", 500, "USD", std::nullopt), "ha0e922590b61017e");
  EXPECT_EQ(fnv_row_id(28, "x", 0, "y", std::nullopt), "h00ada93c10077ef1");  // zero-padded to 16 digits
}

TEST(RowFingerprintTest, SeparatorsKeepSplitsApartAndAnAbsentLastFieldIsEmpty) {
  EXPECT_NE(fnv_row_id(-5, "ab", 0, "c", ""), fnv_row_id(-5, "a", 0, "bc", ""));
  EXPECT_EQ(fnv_row_id(-5, "ab", 0, "c", ""), "ha5400168b6287dfc");
  EXPECT_EQ(fnv_row_id(-5, "ab", 0, "c", std::nullopt), fnv_row_id(-5, "ab", 0, "c", ""));
}

}  // namespace
}  // namespace corvalith::twitch
