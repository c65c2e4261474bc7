// A run killed with SIGKILL after an automatic configuration was applied and
// before Keep: the next start puts the settings from before it back into the
// profile's file, and the Studio gets them when it attaches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/whole_file.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/auto_config_apply.hpp"
#include "engine/tasks/auto_config_rollback.hpp"
#include "engine/tasks/studio_host_attach.hpp"
#include "store/db/database.hpp"
#include "store/db/migrate.hpp"
#include "store/durable/durable.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/studio/library.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/settings/auto_config_journal.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// Hands the shared folder from the parent test to the child process. In an ordinary run it is
// unset and the child test skips itself.
constexpr const char* kChildFolder = "CORVALITH_TEST_AUTOCONFIG_FOLDER";

// Host, child and parent all take the path from here, so they look at the same file.
std::filesystem::path profile_file(const std::filesystem::path& dir) {
  return store::studio_file_path(dir, store::LibraryKind::Profiles, store::default_library().profiles.current);
}

// Empty both when the file can't be read and when its text doesn't parse; reads are limited to 1
// MiB.
std::optional<studio::StudioSettings> saved_profile(const std::filesystem::path& dir) {
  auto text = base::read_whole_file(profile_file(dir), 1 << 20);
  if (!text) return std::nullopt;
  auto settings = json::from_text<studio::StudioSettings>(*text);
  if (!settings) return std::nullopt;
  return *settings;
}

// A Studio that keeps what it is given in the profile's file, as the desktop's does.
class SavingHost final : public studio::StudioHost {
 public:
  explicit SavingHost(std::filesystem::path dir) : dir_(std::move(dir)) {}
  studio::StudioSettings held = studio::studio_settings_default();

  std::string debug_form() const override { return "SavingHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioSettings> settings() override { co_return held; }
  studio::HostTask<json::Value> stats() override { co_return json::Value::object(); }
  studio::HostTask<json::Value> apply_settings(studio::StudioSettings s) override {
    // Kept in memory and in the file, because the parent can read only the file of the killed
    // child, while the attach at the end is checked on the host object.
    held = std::move(s);
    std::filesystem::create_directories(profile_file(dir_).parent_path());
    if (!store::write_file_atomic(profile_file(dir_), json::to_pretty_text(held))) {
      co_return std::unexpected(std::string("the profile couldn't be written"));
    }
    co_return json::Value();
  }

 private:
  std::filesystem::path dir_;
};

// Null when the database can't be opened or migrated. Both callers declare the runtime before the
// engine, so the engine is destroyed first.
EngineRef engine_on(const std::filesystem::path& dir, const async::Runtime& runtime) {
  auto db = store::migrate_database(dir);
  if (!db) return nullptr;
  return std::make_shared<Engine>(EngineParts{runtime.executor(), std::make_shared<store::Database>(std::move(*db)),
                                              dir, EnvConfig{}, std::make_shared<store::MemorySecrets>(),
                                              SettingsState{}, nullptr});
}

// Frame rate and encoder both differ from what the child applies (30 against 60, "hardware"
// against "software"), so the checks can tell a restored profile from an applied one.
studio::StudioSettings before_the_change() {
  auto s = studio::studio_settings_default();
  s.encoder = "hardware";
  s.video_encoder = "h264_nvenc";
  s.fps = 30;
  s.video_kbps = 6000;
  return s;
}

// The child half: applies a configuration, says so, and waits to be killed.
TEST(AutoConfigCrash, ChildAppliesAndWaitsToBeKilled) {
  const char* folder = std::getenv(kChildFolder);
  if (folder == nullptr) GTEST_SKIP() << "run by AutoConfigCrash.AKillBeforeKeepIsRolledBackAtTheNextStart";
  const std::filesystem::path dir(folder);
  async::Runtime runtime{async::RuntimeOptions{.workers = 2, .blocking_threads = 2}};
  auto engine = engine_on(dir, runtime);
  ASSERT_TRUE(engine);
  auto host = std::make_shared<SavingHost>(dir);
  host->held = before_the_change();
  std::filesystem::create_directories(profile_file(dir).parent_path());
  // File and host start out with the same settings, so any later difference comes from the apply.
  ASSERT_TRUE(store::write_file_atomic(profile_file(dir), json::to_pretty_text(host->held)));
  set_studio_host(*engine, host);
  AutoConfigApplyRequest request;
  request.encoder = "software";
  request.fps = 60;
  auto applied = async::block_on(runtime.executor(), apply_auto_config(engine, request));
  // Two results in one: the request was accepted, and what it returned holds as well.
  ASSERT_TRUE(applied && *applied);
  std::printf("applied\n");
  // Output to a file is buffered and SIGKILL flushes nothing, so without this the parent would
  // never see the word it waits for.
  std::fflush(stdout);
  // Never returns: a normal end would run the destructors and no longer stand for a crash.
  for (;;) std::this_thread::sleep_for(1s);
}

TEST(AutoConfigCrash, AKillBeforeKeepIsRolledBackAtTheNextStart) {
  store::testing::TempFolder dir;
  const auto log = dir.path() / "child.log";
  // The child only redirects its output, sets the variable and replaces itself with a fresh start
  // of this same binary, limited to the one child test.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The parent polls this log for the child's message. If the exec fails, _exit ends the child
    // without destructors, so its copy of `dir` can't remove the folder that the parent still
    // uses.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::setenv(kChildFolder, dir.path().c_str(), 1);
    ::execl("/proc/self/exe", "engine_tests", "--gtest_filter=AutoConfigCrash.ChildAppliesAndWaitsToBeKilled", nullptr);
    ::_exit(127);
  }
  // Killed and reaped however the test ends.
  int status = 0;
  // Makes kill_child harmless to call twice. Once the child is reaped its pid may belong to
  // another process, which a second kill would hit.
  bool reaped = false;
  const auto kill_child = [&] {
    if (reaped) return;
    ::kill(child, SIGKILL);
    reaped = ::waitpid(child, &status, 0) == child;
  };
  // A failed ASSERT returns from the test early, and this destructor still stops the child. It is
  // declared after `dir`, so the child is gone before the folder is removed.
  struct Reaper {
    decltype(kill_child)& reap;
    ~Reaper() { reap(); }
  } reaper{kill_child};
  // A sanitizer build on a busy machine takes seconds to start the child.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  // A log that doesn't exist yet reads as empty text, so the loop simply tries again until the
  // deadline.
  while (base::read_whole_file(log, 1 << 20).value_or("").find("applied\n") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(base::read_whole_file(log, 1 << 20).value_or("").find("applied\n"), std::string::npos)
      << base::read_whole_file(log, 1 << 20).value_or("(no output)");
  kill_child();
  ASSERT_TRUE(reaped);
  // The child must have died from the signal; an exit of its own would mean that it failed before
  // the kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const auto journal = dir.path() / studio::kAutoConfigPendingFile;
  ASSERT_TRUE(std::filesystem::exists(journal)) << "the journal went down before the apply";
  // An unreadable profile falls back to 30 frames per second, which fails the check instead of
  // passing unnoticed.
  ASSERT_EQ(saved_profile(dir.path()).value_or(before_the_change()).fps, 60U) << "the killed run applied it";

  // The next start.
  async::Runtime runtime{async::RuntimeOptions{.workers = 2, .blocking_threads = 2}};
  auto engine = engine_on(dir.path(), runtime);
  ASSERT_TRUE(engine);
  // No host is attached yet, so this step is judged by the profile's file alone.
  restore_unconfirmed_auto_config(*engine);
  const auto restored = saved_profile(dir.path());
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->fps, 30U);
  EXPECT_EQ(restored->encoder, "hardware");
  EXPECT_EQ(restored->video_encoder, "h264_nvenc");
  // The journal must be gone once it has been used, or a later start would roll back settings
  // chosen since.
  EXPECT_FALSE(std::filesystem::exists(journal));

  // The Studio opens on what the killed run applied and is brought back.
  auto host = std::make_shared<SavingHost>(dir.path());
  // Memory is deliberately out of step with the restored file, as for a Studio that had loaded the
  // applied settings.
  host->held.fps = 60;
  host->held.encoder = "software";
  set_studio_host(*engine, host);
  EXPECT_FALSE(async::block_on(runtime.executor(), studio_host_attached_task(engine)));
  // The engine can change `held` only through apply_settings, so these values show that the attach
  // handed the old settings to the host.
  EXPECT_EQ(host->held.fps, 30U);
  EXPECT_EQ(host->held.encoder, "hardware");
}

}  // namespace
}  // namespace corvalith::engine
