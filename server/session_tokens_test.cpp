/*
 * Exercises the random tokens, the token store and the shareable address through their public
 * calls alone. Time is passed in as a MonoTime counted from a zero start, so expiry, lockout and
 * eviction are tested without waiting. The pairing tests follow one path: offer a code, redeem it
 * as some caller, then check the returned token or the count of codes left.
 */
#include "server/session_tokens.hpp"

#include <gtest/gtest.h>

#include <set>

namespace corvalith::server {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RandomHexToken, LowercaseHexOfTheByteCount) {
  const std::string t = random_hex_token(16);
  ASSERT_EQ(t.size(), 32u);
  EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
  EXPECT_NE(random_hex_token(32), random_hex_token(32));
}

TEST(SessionTokens, PerRunTokenAndPairedOnesAreValid) {
  SessionTokenStore store("a" + std::string(63, '0'));
  EXPECT_TRUE(store.valid("a" + std::string(63, '0')));
  EXPECT_FALSE(store.valid("b" + std::string(63, '0')));
  EXPECT_FALSE(store.valid(""));
}

TEST(PairingCodes, ACodeIsTradedOnceWithinTwoMinutes) {
  SessionTokenStore store(random_hex_token(32));
  const MonoTime t0{};
  const std::string code = store.new_pair_code(t0);
  ASSERT_EQ(code.size(), kPairCodeLength);
  EXPECT_EQ(code.find_first_not_of(kPairCodeAlphabet), std::string::npos);

  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The code is lower-cased and padded with blanks to show that redeeming ignores case and outer
  // whitespace. At 119 s it is still inside its life of 120 s.
  auto token = store.redeem("  " + typed + "\t", "local", t0 + seconds(119));
  ASSERT_TRUE(token) << token.error().message;
  EXPECT_EQ(token->size(), 64u);
  EXPECT_TRUE(store.valid(*token));
  auto again = store.redeem(code, "local", t0 + seconds(119));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().status, 401);
  EXPECT_EQ(again.error().code, "bad_code");

  const std::string late = store.new_pair_code(t0);
  // The end of the life is exclusive: exactly 120 s after the offer is already too late.
  EXPECT_FALSE(store.redeem(late, "local", t0 + seconds(120)));
  EXPECT_EQ(store.pending_codes(), 0u) << "a late code is used up too";
  const std::string inner = store.new_pair_code(t0);
  // Only outer whitespace is forgiven, so a space after the fifth character makes the code wrong.
  EXPECT_FALSE(store.redeem(inner.substr(0, 5) + " " + inner.substr(5), "local", t0));
}

TEST(PairingCodes, WrongTriesLockOnlyTheCallerThatMadeThem) {
  SessionTokenStore store(random_hex_token(32));
  const MonoTime t0{};
  const std::string code = store.new_pair_code(t0);
  // Ten wrong codes, at 0 to 9 ms, use up this caller's tries, so the correct code that follows is
  // refused with 429 rather than 401.
  for (int k = 0; k < 10; ++k) EXPECT_FALSE(store.redeem("WRONGCODE1", "192.168.1.50", t0 + milliseconds(k)));
  auto locked = store.redeem(code, "192.168.1.50", t0 + seconds(1));
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().status, 429);
  EXPECT_EQ(locked.error().retry_after_s, 60u);
  EXPECT_EQ(store.pending_codes(), 1u) << "a locked try leaves the code on offer";
  // The owner's own browser is not locked out by another device's guesses.
  EXPECT_TRUE(store.redeem(code, "127.0.0.1", t0 + seconds(1)));
  // The first code is spent, so a second is offered at 30 s and is about 30 s old when redeemed.
  // By then the last guess, at 9 ms, is 60,001 ms old. The locked try at 1 s is younger than a
  // minute, so this also shows that a locked try does not prolong the lock.
  const std::string next = store.new_pair_code(t0 + seconds(30));
  EXPECT_TRUE(store.redeem(next, "192.168.1.50", t0 + milliseconds(60'010))) << "the guesses are a minute old";
}

TEST(PairingCodes, At64OffersTheOldestGoes) {
  SessionTokenStore store(random_hex_token(32));
  const MonoTime t0{};
  const std::string first = store.new_pair_code(t0);
  // With the first code this makes 65 offers, one over the limit. Each has its own time, so which
  // one is oldest is unambiguous.
  for (int k = 1; k <= 64; ++k) (void)store.new_pair_code(t0 + milliseconds(k));
  EXPECT_EQ(store.pending_codes(), 64u);
  // One second is well within the code's life, so the refusal can only come from its having been
  // pushed out.
  EXPECT_FALSE(store.redeem(first, "local", t0 + seconds(1)));
}

TEST(PairingCodes, At65PairingsTheFirstTokenStopsWorking) {
  SessionTokenStore store(random_hex_token(32));
  const MonoTime t0{};
  std::vector<std::string> tokens;
  for (int k = 0; k < 65; ++k) {
    // Each code is redeemed as soon as it is offered, so the limit on codes is not reached and
    // only the limit on paired tokens is at work.
    auto t = store.redeem(store.new_pair_code(t0), "local", t0);
    ASSERT_TRUE(t);
    tokens.push_back(*t);
  }
  EXPECT_FALSE(store.valid(tokens.front()));
  EXPECT_TRUE(store.valid(tokens[1]));
  EXPECT_TRUE(store.valid(tokens.back()));
}

TEST(ShareableBase, LoopbackWithoutLanAccess) {
  const ShareableBase b = shareable_base_url(47821, false);
  EXPECT_EQ(b.url, "http://127.0.0.1:47821");
  EXPECT_FALSE(b.lan);
  // Whether the machine has a LAN address depends on where the test runs, so either result is
  // accepted as long as the flag agrees with the address.
  const ShareableBase lan = shareable_base_url(47821, true);
  EXPECT_TRUE(lan.url.starts_with("http://") && lan.url.ends_with(":47821")) << lan.url;
  EXPECT_EQ(lan.lan, lan.url != "http://127.0.0.1:47821");
}

}  // namespace
}  // namespace corvalith::server
