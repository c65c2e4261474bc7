/*
 * Checks the hashing, word lookup and letter squeezing that term matching is built from, then the
 * built-in lists themselves. The lookup tests hash their own small lists, so they do not depend on
 * the built-in terms. The last test puts squeezing and lookup together in the order real words
 * need: squeeze first, then look up.
 */
#include "core/chat/term_lists.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace corvalith::core {
namespace {

// Two digits for each byte, leading zero included, so that 32 characters of text stand for 16
// bytes.
std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (auto b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

TEST(TermLists, Sha256KnownVectors) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(sha256(c.in)), c.want) << c.in;
    EXPECT_EQ(hex(sha256_128(c.in)), c.want.substr(0, 32)) << c.in;
  }
  // One million bytes is exactly 15625 blocks of 64, so the padding needs a block of its own after
  // a long run of full ones.
  std::string million(1000000, 'a');
  EXPECT_EQ(hex(sha256(million)), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(TermLists, WholeWordsPluralsAndFragments) {
  const std::vector<TermDigest> whole = {sha256_128("spam"), sha256_128("abc"), sha256_128("")};
  // The second fragment is five characters but ten bytes, which shows that the windows are counted
  // in characters.
  const std::vector<TermDigest> frags = {sha256_128("kitten"), sha256_128("\u00e9\u00e9\u00e9\u00e9\u00e9")};
  struct Case {
    std::string_view word;
    bool want;
  };
  // "mykittens" matches through the six-character window that starts at its third letter. "spamss"
  // fails because only one final "s" is taken off, leaving "spams", which is not listed.
  const Case cases[] = {
      {"spam", true},
      {"spams", true},   // four letters before the s
      {"abc", true},
      {"abcs", false},   // three letters before the s: not a plural
      {"spamss", false},
      {"kitten", true},
      {"mykittens", true},
      {"kitte", false},
      {"supercalifragikitten", true},  // past the twelfth character
      {"kittenish-and-much-longer", true},
      {"x\u00e9\u00e9\u00e9\u00e9\u00e9x", true},  // five characters, ten bytes
      {"x\u00e9\u00e9\u00e9\u00e9x", false},
      {"", true},  // the empty word only matches when its digest is listed
  };
  for (const auto& c : cases) EXPECT_EQ(term_in_digest_lists(c.word, whole, frags, 12), c.want) << c.word;
  EXPECT_FALSE(term_in_digest_lists("", {}, frags, 12));
  // The caller's bound limits the window: a fragment longer than it is never tried.
  EXPECT_FALSE(term_in_digest_lists("mykittens", whole, frags, 5));
}

TEST(TermLists, Squeezes) {
  struct Case {
    std::string_view in;
    std::string_view single;
    std::string_view keep_double;
  };
  // In "bookkeeper" only the "oo" may stay double, so "kk" and "ee" still shrink. "AAa" keeps two
  // letters because upper and lower case are different characters, and bytes that are not valid
  // UTF-8 come through unchanged.
  const Case cases[] = {
      {"hellllooo", "helo", "heloo"},
      {"good", "god", "good"},
      {"egggg", "eg", "egg"},
      {"bookkeeper", "bokeper", "bookeper"},
      {"AAa", "Aa", "Aa"},
      {"\u00e4\u00e4\u00e4b", "\u00e4b", "\u00e4b"},
      {"", "", ""},
      {"\xff\xff", "\xff", "\xff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(squeeze_repeats(c.in), c.single) << c.in;
    EXPECT_EQ(squeeze_repeats_keep_double(c.in), c.keep_double) << c.in;
  }
}

TEST(TermLists, BuiltinListsSpareEverydayWords) {
  ASSERT_EQ(builtin_whole_word_digests().size(), 30u);
  ASSERT_EQ(builtin_fragment_digests().size(), 12u);
  for (std::string_view w : {"hello", "niger", "nigeria", "retardant", "scunthorpe", "grape", "therapist",
                             "pakistan", "spice", "dager", "cocktail", "assassin", "shell", "whoreson"}) {
    // The lists hold digests of squeezed words, so the word must be squeezed before the lookup;
    // "assassin" is tested as "asasin".
    std::string key = squeeze_repeats(w);
    EXPECT_FALSE(term_in_digest_lists(key, builtin_whole_word_digests(), builtin_fragment_digests(),
                                      kBuiltinFragmentChars))
        << w;
  }
}

}  // namespace
}  // namespace corvalith::core
