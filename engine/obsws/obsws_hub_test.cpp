#include "engine/obsws/obsws_hub.hpp"

#include <gtest/gtest.h>

#include "engine/obsws/obsws_credentials.hpp"

namespace corvalith::engine {
namespace {

TEST(ObswsHub, WrongPasswordsAreCountedPerDeviceUntilForgotten) {
  ObswsHub hub;
  EXPECT_EQ(hub.wrong_passwords("phone"), 0u);
  EXPECT_EQ(hub.record_wrong_password("phone"), 1u);
  EXPECT_EQ(hub.record_wrong_password("phone"), 2u);
  EXPECT_EQ(hub.record_wrong_password("laptop"), 1u);
  hub.forget_wrong_passwords("phone");
  EXPECT_EQ(hub.wrong_passwords("phone"), 0u);
  EXPECT_EQ(hub.wrong_passwords("laptop"), 1u);
}

TEST(ObswsHub, TheServerTaskSlotHandsItsTaskOutOnce) {
  ObswsHub hub;
  EXPECT_FALSE(hub.has_server_task());
  hub.set_server_task(async::AbortHandle{});
  EXPECT_TRUE(hub.has_server_task());
  EXPECT_TRUE(hub.take_server_task());
  EXPECT_FALSE(hub.has_server_task());
  EXPECT_FALSE(hub.take_server_task());
}

// A keychain that refuses everything, as a locked one does.
class LockedKeychain final : public store::SecretStore {
 public:
  std::string debug_description() const override { return "locked"; }
  store::KeychainResult<std::optional<std::string>> get(std::string_view) const override { return refused(); }
  store::KeychainResult<void> set(std::string_view, std::string_view) override { return refused(); }
  store::KeychainResult<void> remove(std::string_view) override { return refused(); }

 private:
  static std::unexpected<store::KeychainError> refused() { return std::unexpected(store::KeychainError{store::KeychainError::Kind::Refused, "locked"}); }
};

TEST(ObswsCredentials, RoundTripGarbledEntryAndKeychainFailure) {
  store::MemorySecrets secrets;
  auto none = load_obsws_credentials(secrets);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  ASSERT_TRUE(save_obsws_credentials(secrets, ObswsCredentials{"salt", "secret"}));
  auto loaded = load_obsws_credentials(secrets);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ(**loaded, (ObswsCredentials{"salt", "secret"}));

  ASSERT_TRUE(secrets.set(kObswsSecretEntry, "not credentials"));
  auto garbled = load_obsws_credentials(secrets);
  ASSERT_TRUE(garbled);
  EXPECT_FALSE(*garbled);

  LockedKeychain locked;
  auto failed = load_obsws_credentials(locked);
  ASSERT_FALSE(failed);
  EXPECT_EQ(store::to_text(failed.error()), "the keychain refused: locked");
  EXPECT_FALSE(save_obsws_credentials(locked, ObswsCredentials{"s", "t"}));
}

}  // namespace
}  // namespace corvalith::engine
