#include "store/secrets/secret_store.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

// The behaviour both stores share, run in the calling process. Returns the
// first broken expectation, or empty.
std::string check_store(SecretStore& s) {
  auto expect = [](bool ok, const char* what) { return ok ? std::string() : std::string(what); };
  const std::string a = "golive_ingest_key";
  const std::string b = "golive-ingest-key";  // another entry: names compare byte for byte
  if (auto got = s.get(a); !got || got->has_value()) return "a name never saved reads as nothing";
  if (!s.set(a, "first") || !s.set(a, "second")) return "set works";
  if (!s.set(b, "other")) return "set of a second name works";
  if (auto got = s.get(a); !got || *got != std::optional<std::string>("second")) return "the second set wins";
  if (auto got = s.get(b); !got || *got != std::optional<std::string>("other")) return "names are kept apart";
  if (!s.remove(a)) return "remove works";
  if (auto got = s.get(a); !got || got->has_value()) return "a removed name reads as nothing";
  if (auto again = s.remove(a); !again) return "removing twice still succeeds";
  if (auto r = s.set("x", std::string_view("a\0b", 3)); r) {
    // A store that takes NULs must give them back.
    auto got = s.get("x");
    if (!got || *got != std::optional<std::string>(std::string("a\0b", 3))) return "values come back whole";
    if (!s.remove("x")) return "cleanup";
  }
  return expect(s.remove(b).has_value(), "cleanup");
}

TEST(SecretStore, MemorySecretsKeepValuesForTheRun) {
  MemorySecrets s;
  EXPECT_EQ(s.debug_description(), "MemorySecrets(0 entries)");
  EXPECT_EQ(check_store(s), "");
  ASSERT_TRUE(s.set("twitch-tokens", "t"));
  ASSERT_TRUE(s.set("kick-tokens", "k"));
  EXPECT_EQ(s.debug_description(), "MemorySecrets(2 entries)");
  // A new store, as at the next start, has nothing.
  MemorySecrets next;
  EXPECT_FALSE(next.get("twitch-tokens").value());
}

// Names and values the Secret Service can't take are refused before
// libsecret is called at all, so this holds on a machine without one too.
TEST(SecretStore, TheKeychainRefusesWhatItCantStoreBeforeCallingLibsecret) {
  Keychain k(KeychainCollection::Session);
  const std::string_view nul_name("a\0b", 3);
  const std::string_view nul_value("v\0w", 3);
  const KeychainError bad_name{KeychainError::Kind::Refused, "an entry name can't hold a NUL character"};
  const KeychainError not_text{KeychainError::Kind::Refused, "an entry name must be UTF-8 text"};
  EXPECT_EQ(k.get(nul_name).error(), bad_name);
  EXPECT_EQ(k.remove(nul_name).error(), bad_name);
  const KeychainError empty_name{KeychainError::Kind::Refused, "an entry name can't be empty"};
  EXPECT_EQ(k.get("").error(), empty_name);
  EXPECT_EQ(k.set("", "v").error(), empty_name);
  EXPECT_EQ(k.remove("").error(), empty_name);
  EXPECT_EQ(k.get("tokens\xff").error(), not_text);
  EXPECT_EQ(k.set("tokens\xc0\x80", "v").error(), not_text);
  EXPECT_EQ(k.set("tokens", nul_value).error(), (KeychainError{KeychainError::Kind::Refused, "a value can't hold a NUL character"}));
  EXPECT_EQ(to_text(k.set("tokens", "caf\xe9").error()), "the keychain refused: a value must be UTF-8 text");
}

TEST(SecretStore, ErrorTexts) {
  EXPECT_EQ(to_text(KeychainError{KeychainError::Kind::Unavailable, "no bus"}),
            "this computer's keychain isn't available: no bus");
  EXPECT_EQ(to_text(KeychainError{KeychainError::Kind::Refused, "too long"}), "the keychain refused: too long");
}

// Without any Secret Service the run keeps its secrets in memory and says so
// once on standard error. Runs in a child process: the set-up's outcome is
// kept for the whole process.
TEST(SecretStoreDeathTest, WithoutAKeychainSecretsStayInMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvalith-test-bus", 1);
        ::unsetenv("DISPLAY");
        auto store = init_secret_store("/nonexistent");
        if (store->debug_description() != "MemorySecrets(0 entries)") std::_Exit(2);
        if (!check_store(*store).empty()) std::_Exit(3);
        auto entry = keychain_entry("twitch-tokens");
        if (entry || entry.error().kind != KeychainError::Kind::Unavailable) std::_Exit(4);
        if (!to_text(entry.error()).starts_with("this computer's keychain isn't available: ")) std::_Exit(5);
        auto through = Keychain().get("twitch-tokens");
        if (through || through.error() != entry.error()) std::_Exit(6);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^corvalith: no OS keychain; secrets will be kept in memory for this run only\n");
}

bool on_path(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The real Secret Service: a private D-Bus session of the child's own, on
// which GNOME Keyring is started by activation; the entries go into its
// session collection.
TEST(SecretStoreDeathTest, TheKeychainKeepsValuesInTheSecretService) {
  if (!on_path("dbus-daemon") || !on_path("gnome-keyring-daemon")) {
    GTEST_SKIP() << "needs dbus-daemon and gnome-keyring-daemon (packages dbus and gnome-keyring) to start a Secret "
                    "Service of its own";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::TempFolder dir;
  const std::string home = dir.path().string();
  EXPECT_EXIT(
      {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::unsetenv("DISPLAY");
        // Orphans of the bus (the activated keyring) become ours to reap.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        ::alarm(20);  // a daemon that never answers must not hold the test
        int ready[2];
        if (::pipe(ready) != 0) std::_Exit(10);
        const std::string bus = "unix:path=" + home + "/bus";
        const std::string print = "--print-address=" + std::to_string(ready[1]);
        const pid_t bus_pid = ::fork();
        if (bus_pid == 0) {
          ::close(ready[0]);
          ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", ("--address=" + bus).c_str(), print.c_str(),
                   static_cast<char*>(nullptr));
          std::_Exit(127);
        }
        ::close(ready[1]);
        char address[512];
        if (bus_pid < 0 || ::read(ready[0], address, sizeof address) <= 0) std::_Exit(10);  // listening once it prints
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);

        int code = 0;
        auto store = init_secret_store(home);
        if (store->debug_description() != "Keychain") {
          code = 11;
        } else {
          Keychain keychain(KeychainCollection::Session);
          if (auto broken = check_store(keychain); !broken.empty()) {
            std::fprintf(stderr, "keychain: %s\n", broken.c_str());
            code = 12;
          } else if (auto entry = keychain_entry("obs-password"); !entry || entry->service != "Corvalith") {
            code = 13;
          }
        }
        ::kill(bus_pid, SIGTERM);
        while (::wait(nullptr) > 0) {
        }  // the bus, then the keyring, which leaves with its bus
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace corvalith::store
