/*
 * Checks the batch digests against the single-text function, then against one published SHA-256
 * value so that a mistake shared by both would show.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/chat/digest_batch.hpp"

namespace corvalith::core {
namespace {

TEST(DigestBatch, MatchesOneByOne) {
  std::mt19937 rng(7);
  std::vector<std::string> texts;
  // Lengths 0 to 130 cross the padding edges: 55 bytes still fit one 64-byte block, 56 need two,
  // 120 need three.
  for (std::size_t len = 0; len <= 130; ++len) {
    std::string s(len, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    texts.push_back(std::move(s));
  }
  texts.push_back("abc");
  std::vector<std::string_view> views(texts.begin(), texts.end());
  std::vector<TermDigest> many(views.size());
  sha256_128_many(views, many);
  for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(many[i], sha256_128(views[i])) << i;
  EXPECT_EQ(many.back(), (TermDigest{0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae,
                                     0x22, 0x23}));
}

}  // namespace
}  // namespace corvalith::core
