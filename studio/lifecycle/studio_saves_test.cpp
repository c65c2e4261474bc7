#include "studio/lifecycle/studio_saves.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store/durable/save_worker.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/testing/stage_testing.hpp"

extern char** environ;

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLoopFile = "CORVALITH_TEST_SAVE_LOOP_FILE";

// A collection with `n` scenes that says how many it has, so a half-written or
// mixed file shows.
json::Value collection_with(int n) {
  auto doc = new_collection_document();
  for (int i = 1; i < n; ++i) {
    auto scene = doc["sources"][0];
    scene["name"] = "Scene " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7) * 300, '.');
    doc["sources"].push_back(std::move(scene));
  }
  doc["scene_count"] = n;
  return doc;
}

// The child's part, before the tests run: it saves the collection over and over
// until it is killed.
[[maybe_unused]] const bool kSavingChild = [] {
  const char* file = std::getenv(kLoopFile);
  if (file == nullptr) return false;
  for (int n = 1;; n = n % 200 + 1) {
    Stage stage(collection_with(n));
    save_studio_files(false, stage, file);
    store::wait_for_saves(1s);
  }
}();

TEST(StudioSaves, AKillDuringSavesNeverLosesTheCollection) {
  std::mt19937 random(12345);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    store::testing::TempFolder dir;
    const auto path = dir.path() / "show.json";
    const std::string env = std::string(kLoopFile) + "=" + path.string();
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>("/proc/self/exe"), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    // Killed and reaped however the run ends: a child left saving would hold
    // the test's output open.
    int status = 0;
    bool reaped = false;
    const auto kill_child = [&] {
      if (reaped) return;
      ::kill(child, SIGKILL);
      reaped = ::waitpid(child, &status, 0) == child;
    };
    struct Reaper {
      decltype(kill_child)& reap;
      ~Reaper() { reap(); }
    } reaper{kill_child};
    // The first save is down, so there is a collection to lose. A sanitizer
    // build on a busy machine takes seconds to start the child.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    kill_child();
    ASSERT_TRUE(reaped);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto stage = load_collection_with_recovery(StudioContext{dir.path(), {}}, Canvas{}, path);
    ASSERT_TRUE(stage) << stage.error();
    const auto doc = testing::document_of(**stage);
    const auto* count = member(doc, "scene_count");
    ASSERT_NE(count, nullptr) << "a fresh collection replaced the saved one";
    EXPECT_EQ(member(doc, "sources")->size(), count->get<std::size_t>());
  }
}

TEST(StudioSaves, ABlankCanvasIsNeverSavedAndTwoQuickSavesEndWithTheSecond) {
  store::testing::TempFolder dir;
  const auto path = dir.path() / "show.json";
  Stage blank(collection_with(1));
  save_studio_files(true, blank, path);
  ASSERT_TRUE(store::wait_for_saves(5s));
  EXPECT_FALSE(std::filesystem::exists(path));

  Stage first(collection_with(2));
  Stage second(collection_with(3));
  save_studio_files(false, first, path);
  save_studio_files(false, second, path);
  ASSERT_TRUE(store::wait_for_saves(5s));
  const auto text = store::testing::read_all(path);
  EXPECT_NE(text.find("\"scene_count\": 3"), std::string::npos);
  EXPECT_NE(text.find("\n  \"name\": \"Corvalith\""), std::string::npos);  // pretty, two spaces

  // The file's name is the file's alone: the open document keeps its own, or none.
  auto named = collection_with(1);
  named["name"] = "Friday";
  Stage kept(named);
  Stage nameless(collection_with(1));
  { auto doc = nameless.document.write(); (**doc).erase("name"); }
  save_studio_files(false, kept, dir.path() / "kept.json");
  save_studio_files(false, nameless, dir.path() / "nameless.json");
  EXPECT_EQ((**kept.document.read())["name"], "Friday");
  EXPECT_FALSE((**nameless.document.read()).contains("name"));
  ASSERT_TRUE(store::wait_for_saves(5s));
  EXPECT_NE(store::testing::read_all(dir.path() / "nameless.json").find("\"name\": \"Corvalith\""), std::string::npos);
}

// A snapshot of the outputs that comes after the quit began never brings the marker
// back; the close's removal still goes.
TEST(StudioSaves, AfterTheFinishTheSessionMarkerIsOnlyRemoved) {
  store::testing::TempFolder dir;
  const auto marker = session_note_path(dir.path());
  write_studio_activity(dir.path(), Recovered{.record = true});
  ASSERT_TRUE(store::wait_for_saves(5s));
  ASSERT_TRUE(std::filesystem::exists(marker));
  finish_session_marker();
  write_studio_activity(dir.path(), std::nullopt);
  write_studio_activity(dir.path(), Recovered{.live = true});
  ASSERT_TRUE(store::wait_for_saves(5s));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace corvalith::studio
