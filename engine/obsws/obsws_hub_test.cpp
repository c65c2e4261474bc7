/*
 * Tests the hub's generation counter and its event task slot, then how credentials load in each
 * state of the secret store. The credentials run against an in-memory store for the absent, saved
 * and garbled entry, and against a store that refuses every call for the keychain failure.
 */
#include "engine/obsws/obsws_hub.hpp"

#include <gtest/gtest.h>

#include "engine/obsws/obsws_credentials.hpp"

namespace corvalith::engine {
namespace {

TEST(ObswsHub, RaisingTheGenerationWakesItsWatchers) {
  ObswsHub hub;
  auto rx = hub.subscribe_generation();
  EXPECT_EQ(hub.raise_generation(), 1u);
  EXPECT_EQ(hub.raise_generation(), 2u);
  EXPECT_EQ(rx.get(), 2u);
}

// The task sleeps for an hour, so it is still running at the second call, and the counter inside
// start shows that this call didn't start another. The hub is declared after the runtime, so it
// and the handle it holds are destroyed first.
TEST(ObswsHub, TheEventTaskIsStartedOnlyWhileNoneRuns) {
  async::Runtime runtime(async::RuntimeOptions{.workers = 1, .blocking_threads = 1});
  ObswsHub hub;
  int started = 0;
  auto start = [&] {
    ++started;
    return async::spawn_abortable(runtime.executor(), "idle", async::sleep_for(std::chrono::hours(1)));
  };
  hub.ensure_event_task(start);
  hub.ensure_event_task(start);
  EXPECT_EQ(started, 1);
}

// A keychain that refuses everything, as a locked one does.
class LockedKeychain final : public store::SecretStore {
 public:
  std::string debug_description() const override { return "locked"; }
  store::KeychainResult<std::optional<std::string>> get(std::string_view) const override { return refused(); }
  store::KeychainResult<void> set(std::string_view, std::string_view) override { return refused(); }
  store::KeychainResult<void> remove(std::string_view) override { return refused(); }

 private:
  // Shared by the three overrides although their value types differ: std::unexpected converts to a
  // result of any value type with this error.
  static std::unexpected<store::KeychainError> refused() { return std::unexpected(store::KeychainError{store::KeychainError::Kind::Refused, "locked"}); }
};

TEST(ObswsCredentials, RoundTripGarbledEntryAndKeychainFailure) {
  store::MemorySecrets secrets;
  auto none = load_obsws_credentials(secrets);
  // Two layers are tested here: the result itself succeeded, and the optional inside it is empty.
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  ASSERT_TRUE(save_obsws_credentials(secrets, ObswsCredentials{"salt", "secret"}));
  auto loaded = load_obsws_credentials(secrets);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ(**loaded, (ObswsCredentials{"salt", "secret"}));

  // Written through the store directly, because save_obsws_credentials would write readable JSON.
  // It replaces the good entry, so the empty answer below comes from the failed parse and not from
  // a missing entry.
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
