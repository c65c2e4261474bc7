/*
 * Loads scene collections from real files in a temporary folder and checks which source ends up on
 * air. The first test walks a table of main and .bak states, then checks the program scene, the
 * log and whether show.json.unreadable exists. The second blocks the save worker, so the text on
 * disk is older than the queued text when the load runs. Sources are told apart by scene name:
 * Main is the fresh collection, while Intro and Backup come from the texts below.
 */
#include "studio/lifecycle/collection_files.hpp"

#include <filesystem>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_worker.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/document/lookups.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

constexpr std::string_view kIntro = R"({"current_program_scene":"Intro","current_scene":"Intro","sources":[
  {"id":"scene","versioned_id":"scene","name":"Intro","settings":{"id_counter":0,"items":[]}}]})";
constexpr std::string_view kBackup = R"({"current_program_scene":"Backup","current_scene":"Backup","sources":[
  {"id":"scene","versioned_id":"scene","name":"Backup","settings":{"id_counter":0,"items":[]}}]})";
// Reads as JSON but is no collection: a scene that shows itself.
constexpr std::string_view kCycle = R"({"current_program_scene":"A","current_scene":"A","sources":[
  {"id":"scene","versioned_id":"scene","name":"A","settings":{"id_counter":1,"items":[{"name":"A","id":1}]}}]})";

TEST(CollectionFiles, RecoveryTakesTheBackupOrAFreshMainAndSetsADamagedFileAside) {
  struct Case {
    std::string_view name;
    std::optional<std::string_view> main;    // none: no file
    std::optional<std::string_view> backup;  // none: no .bak
    std::string_view scene_on_air;           // empty: the load fails
    std::string_view warning;                // empty: none expected
    bool set_aside;
  };
  // An empty main file without a .bak starts fresh, but one that reads as JSON and makes no stage
  // fails the load. Both are set aside.
  const Case cases[] = {
      {"neither file", std::nullopt, std::nullopt, "Main", "", false},
      {"only the .bak", std::nullopt, kBackup, "Backup", "recovered scene collection from .bak", false},
      {"empty file, .bak", "", kBackup, "Backup", "scene collection file is empty", true},
      {"empty file, no .bak", "", std::nullopt, "Main", "scene collection file is empty", true},
      {"broken JSON, .bak", "{\"sources\": [", kBackup, "Backup", "a scene collection didn't read", true},
      {"good file", kIntro, kBackup, "Intro", "", false},
      {"no stage, .bak", kCycle, kBackup, "Backup", "recovered scene collection from .bak", true},
      {"no stage, no .bak", kCycle, std::nullopt, "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so a file set aside by one row can't satisfy the next.
    store::testing::TempFolder dir;
    const auto path = dir.path() / "show.json";
    if (c.main) store::testing::write_plain(path, *c.main);
    if (c.backup) store::testing::write_plain(store::bak_path(path), *c.backup);
    base::testing::LogCapture log("corvalith::studio");
    auto stage = load_collection_with_recovery(StudioContext{dir.path(), {}}, Canvas{}, path);
    if (c.scene_on_air.empty()) {
      ASSERT_FALSE(stage);
      EXPECT_NE(stage.error().find("can't be opened"), std::string::npos) << stage.error();
    } else {
      ASSERT_TRUE(stage) << stage.error();
      EXPECT_EQ(program_scene(**stage), c.scene_on_air);
    }
    // A row whose load fails and that names no warning checks nothing about the log.
    if (!c.warning.empty()) {
      EXPECT_TRUE(log.contains(c.warning));
    } else if (!c.scene_on_air.empty()) {
      EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(std::filesystem::exists(dir.path() / "show.json.unreadable"), c.set_aside);
  }
}

TEST(CollectionFiles, ASaveStillQueuedIsWhatLoads) {
  store::testing::TempFolder dir;
  const auto path = dir.path() / "show.json";
  store::testing::write_plain(path, kBackup);
  // Hold the worker back with a save of another file that cannot finish yet.
  std::atomic<bool> release{false};
  store::enqueue_save(dir.path() / "held.json",
                      store::SaveJob{store::SaveJob::Save{"{}", [&](const std::filesystem::path&, std::string_view) {
                                                            while (!release) std::this_thread::yield();
                                                            return store::IoStatus{};
                                                          }}});
  // Waits behind the held save, so the disk still says Backup; a load that trusted the file alone
  // would put Backup on air.
  store::enqueue_save(path, store::SaveJob{store::SaveJob::Save{std::string(kIntro), store::default_save_writer()}});
  // Runs while the held writer is still spinning: a load that waited for that save too would not
  // return.
  auto stage = load_collection_with_recovery(StudioContext{dir.path(), {}}, Canvas{}, path);
  // Set before the first assertion, so a failing one can't leave the worker spinning.
  release = true;
  ASSERT_TRUE(stage);
  EXPECT_EQ(program_scene(**stage), "Intro");
  EXPECT_TRUE(store::wait_for_saves(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace corvalith::studio
