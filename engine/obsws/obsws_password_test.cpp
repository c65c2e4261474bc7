/*
 * Checks the form of freshly made passwords, the hash against a known digest, and the comparison
 * on equal, differing and unequally long texts. The first test uses real system randomness, so it
 * compares two results instead of expecting fixed ones.
 */
#include "engine/obsws/obsws_password.hpp"

#include <gtest/gtest.h>

#include "base/text/base64.hpp"
#include "core/chat/term_lists.hpp"

namespace corvalith::engine {
namespace {

TEST(ObswsPassword, NewPasswordsHaveTheirFormAndDiffer) {
  auto a = new_obsws_password();
  auto b = new_obsws_password();
  // Stops the test here when either draw failed, since the lines below dereference both results.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->password.size(), 24u);
  EXPECT_EQ(a->password.find_first_of("IOl01"), std::string::npos);
  EXPECT_EQ(a->password.find_first_not_of(kObswsPasswordAlphabet), std::string::npos);
  // 32 bytes fill eleven groups of three with one byte lacking, hence 11 * 4 = 44 characters and a
  // single '=' at the end.
  EXPECT_EQ(a->salt.size(), 44u);
  EXPECT_EQ(a->salt.back(), '=');
  EXPECT_EQ(a->secret, obsws_secret_hash(a->password, a->salt));
  EXPECT_NE(a->password, b->password);
  EXPECT_NE(a->salt, b->salt);
  EXPECT_NE(a->secret, b->secret);
}

TEST(ObswsPassword, TheSecretHashIsBase64OfTheJoinedTextsDigest) {
  // SHA-256 of no bytes.
  EXPECT_EQ(obsws_secret_hash("", ""), "47SHJpz0IBGy+/JSlO+3KGnpNeJms7SDsOFLP9sZiXX=");
  // Both join to "abc": the hash doesn't keep where the first text ended.
  EXPECT_EQ(obsws_secret_hash("ab", "c"), obsws_secret_hash("a", "bc"));
  EXPECT_EQ(obsws_secret_hash("ab", "c").size(), 44u);
}

TEST(ObswsPassword, AnswersMatchOnlyWhenEqual) {
  struct Case { std::string_view given, expected; bool match; };
  constexpr Case kCases[] = {{"abc", "abc", true}, {"abd", "abc", false}, {"ab", "abc", false},
                             {"abc", "ab", false}, {"", "", true}, {"", "x", false}};
  for (const auto& c : kCases) EXPECT_EQ(obsws_answer_matches(c.given, c.expected), c.match) << c.given;
}

}  // namespace
}  // namespace corvalith::engine
