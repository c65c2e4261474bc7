/*
 * Checks the exact JSON written for sign-ins and the three outcomes of loading one. MemorySecrets
 * stands behind the record and nothing cases, BrokenSecrets behind the kept case, and a log
 * capture shows when a warning is written and when it must not be.
 */
#include "store/secrets/saved_sign_in.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"

namespace corvalith::store {
namespace {

// A credential store that can't be reached.
class BrokenSecrets final : public SecretStore {
 public:
  std::string debug_description() const override { return "broken"; }
  // The failing get is what makes a load end as SignInKept; loading calls neither set nor remove.
  KeychainResult<std::optional<std::string>> get(std::string_view) const override {
    return std::unexpected(KeychainError{KeychainError::Kind::Unavailable, "no daemon"});
  }
  KeychainResult<void> set(std::string_view, std::string_view) override { return {}; }
  KeychainResult<void> remove(std::string_view) override { return {}; }
};

// The quote and the backslash in the access token make the writer escape both.
const Tokens kTokens{"a\"c\\", "r", 1700000000000, {"chat:read", "user:read"}};

TEST(SavedSignIn, WritesCompactTextsInMemberOrder) {
  EXPECT_EQ(tokens_to_json(kTokens),
            R"({"access_token":"a\"c\\","refresh_token":"r","expires_at":1700000000000,)"
            R"("scopes":["chat:read","user:read"]})");
  EXPECT_EQ(tokens_to_json(Tokens{"a", "r", -5, {}}),
            R"({"access_token":"a","refresh_token":"r","expires_at":-5,"scopes":[]})");
  EXPECT_EQ(kick_tokens_to_json(KickTokens{"a", "r", 7}), R"({"access_token":"a","refresh_token":"r","expires_at":7})");
}

TEST(SavedSignIn, LoadTellsRecordNothingAndKeptApart) {
  // Well-formed in the array form, so the size limit is the only reason it counts as nothing.
  const std::string oversized = R"(["a","r",1,[")" + std::string(kSavedSignInLimit, 'x') + R"("]])";
  struct Case {
    std::optional<std::string_view> entry;  // none: no entry saved
    std::optional<Tokens> want;
  };
  // Reading is strict about types: 1.7e12 is refused for expires_at although it is a whole number,
  // as are a text and a null. An unknown member of an object is ignored, but a fifth element in an
  // array is refused.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"  \n", std::nullopt},
      {R"({"access_token":"a","refresh_token":"r","expires_at":1})", std::nullopt},  // no scopes
      {R"({"access_token":"a","refresh_token":"r","expires_at":1.7e12,"scopes":[]})", std::nullopt},
      {R"({"access_token":"a","refresh_token":"r","expires_at":"1","scopes":[]})", std::nullopt},
      {R"({"access_token":null,"refresh_token":"r","expires_at":1,"scopes":[]})", std::nullopt},
      {R"(["a","r",1,["x"],5])", std::nullopt},
      {R"({"access_token":"a","refresh_token":"r","expires_at":1,"scopes":["x"],"extra":{}})",
       Tokens{"a", "r", 1, {"x"}}},
      {R"(["a","r",1,["x"]])", Tokens{"a", "r", 1, {"x"}}},
      {oversized, std::nullopt},
  };
  base::testing::LogCapture log;
  for (const auto& c : cases) {
    // A new store for each case, so no entry carries over into the case without one.
    MemorySecrets secrets;
    if (c.entry) {
      ASSERT_TRUE(secrets.set(kTwitchTokensEntry, *c.entry));
    }
    auto got = load_saved_sign_in<Tokens>(secrets, kTwitchTokensEntry);
    // Must hold before the std::get below, which throws on the other alternative.
    ASSERT_TRUE(std::holds_alternative<std::optional<Tokens>>(got)) << c.entry.value_or("(none)");
    EXPECT_EQ(std::get<std::optional<Tokens>>(got), c.want) << c.entry.value_or("(none)");
    // A record that doesn't read stays where it is.
    if (c.entry) {
      EXPECT_EQ(*secrets.get(kTwitchTokensEntry), std::string(*c.entry));
    }
  }
  // Unreadable records are passed over in silence, because their text may hold secrets.
  EXPECT_TRUE(log.lines().empty());

  // Round trip: what tokens_to_json writes, escapes included, loads back equal.
  MemorySecrets secrets;
  ASSERT_TRUE(secrets.set(kTwitchTokensEntry, tokens_to_json(kTokens)));
  EXPECT_EQ(std::get<std::optional<Tokens>>(load_saved_sign_in<Tokens>(secrets, kTwitchTokensEntry)), kTokens);
}

TEST(SavedSignIn, AnUnreadableStoreKeepsTheEntryAndSaysSoWithoutSecrets) {
  base::testing::LogCapture log;
  BrokenSecrets secrets;
  EXPECT_TRUE(std::holds_alternative<SignInKept>(load_saved_sign_in<Tokens>(secrets, kTwitchTokensEntry)));
  // One warning per failed load, naming the entry and the store's own reason.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("the saved sign-in couldn't be read from the keychain; it is kept"));
  EXPECT_TRUE(log.contains("key=twitch-tokens"));
  EXPECT_TRUE(log.contains("no daemon"));
}

}  // namespace
}  // namespace corvalith::store
