/*
 * Runs the ingest key's loading against two secret stores: the fixture's, where a first call makes
 * the key and a second reads it back, and one that refuses each call. The refusing store goes into
 * a second engine built from the fixture's runtime, store handle and clock.
 */
#include "engine/golive/ingest_address.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/error.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

// A keychain that can't be reached, as when the system's credential service is off.
class LockedSecrets final : public store::SecretStore {
 public:
  std::string debug_description() const override { return "LockedSecrets"; }
  // Refuses with an error, not an empty optional, which would read as "no key yet" and lead on to
  // making one.
  store::KeychainResult<std::optional<std::string>> get(std::string_view) const override { return refused(); }
  store::KeychainResult<void> set(std::string_view, std::string_view) override { return refused(); }
  store::KeychainResult<void> remove(std::string_view) override { return refused(); }

 private:
  // Returns a bare std::unexpected, which converts to the result with a value and to the void one
  // alike.
  static std::unexpected<store::KeychainError> refused() {
    return std::unexpected(store::KeychainError{store::KeychainError::Kind::Unavailable, "the service is stopped"});
  }
};

class IngestKeyTest : public testing::EngineTest {};

TEST_F(IngestKeyTest, TheKeyIsMadeOnceAndKept) {
  auto first = load_or_create_ingest_key(*engine_);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 3U + 36U);
  EXPECT_TRUE(first->starts_with("qx_"));
  // A newly made key would be random and differ, so equality shows that the second call read the
  // stored one.
  EXPECT_EQ(load_or_create_ingest_key(*engine_).value(), *first);
}

// The keychain's sentence reaches the user as something to fix, not as a fault of the program.
TEST_F(IngestKeyTest, AKeychainThatCantBeReachedIsUnavailableWithItsOwnText) {
  auto parts = EngineParts{runtime_.executor(), engine_->store_handle(), dir_.path(), env_,
                           std::make_shared<LockedSecrets>(), SettingsState{}, clock_};
  Engine locked(std::move(parts));
  auto key = load_or_create_ingest_key(locked);
  ASSERT_FALSE(key);
  EXPECT_NE(key.error().as<EngineError::Unavailable>(), nullptr) << to_text(key.error());
  // The part after the colon is the detail given in refused().
  EXPECT_EQ(to_text(key.error()), "this computer's keychain isn't available: the service is stopped");
}

}  // namespace
}  // namespace corvalith::engine
