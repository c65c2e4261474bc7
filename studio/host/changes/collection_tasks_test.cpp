/*
 * Opens, switches and closes a Studio on a temporary data folder with two small collections, and
 * compares the program scene, the state and the files left behind. StudioFolder plays the library:
 * its current entry decides what the next open or switch loads. Saves finish in the background, so
 * a test waits for them before it reads a file back. The last test needs no folder and calls
 * collection_check on states built by hand.
 */
#include "studio/host/changes/collection_tasks.hpp"

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/document/lookups.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

// The smallest collection that loads: one empty scene, also the program scene. Its name tells
// which file was loaded, "Opening" for "untitled" and "Second act" for "second".
std::string collection(std::string_view scene) {
  return "{\"current_program_scene\":\"" + std::string(scene) + "\",\"current_scene\":\"" + std::string(scene) +
         "\",\"sources\":[{\"id\":\"scene\",\"versioned_id\":\"scene\",\"name\":\"" + std::string(scene) +
         "\",\"settings\":{\"id_counter\":0,\"items\":[]}}]}";
}

struct StudioFolder {
  // Declared before `context`, which is built from its path: members are initialised in the order
  // they are declared.
  store::testing::TempFolder dir;
  store::Library library = store::default_library();
  StudioContext context{dir.path(), {}};

  StudioFolder() {
    library.collections.list.push_back(store::Entry{"second", "Second"});
    write("untitled", collection("Opening"));
    write("second", collection("Second act"));
    store::save_studio_library(dir.path(), library);
    // The library must be on disk before a test opens the Studio from it.
    EXPECT_TRUE(store::wait_for_saves(5s));
  }
  std::filesystem::path file(std::string_view id) const {
    return store::studio_file_path(dir.path(), store::LibraryKind::Collections, id);
  }
  void write(std::string_view id, const std::string& text) const {
    std::filesystem::create_directories(file(id).parent_path());
    store::testing::write_plain(file(id), text);
  }
  // Changes only the library; an open Studio stays on its collection until switch_collection is
  // called.
  void make_current(std::string_view id) {
    library.collections.current = std::string(id);
    store::save_studio_library(dir.path(), library);
  }
};

TEST(CollectionTasks, OpenSwitchAndCloseCarryTheCollectionsAndTheirFiles) {
  StudioFolder f;
  StudioState state;
  auto closed = studio_status(state);
  EXPECT_TRUE(closed.available);
  EXPECT_FALSE(closed.open);
  EXPECT_FALSE(closed.engine);

  auto open = open_studio(state, f.context, {});
  ASSERT_TRUE(open) << open.error();
  EXPECT_TRUE(open->open);
  EXPECT_EQ(open->engine, "Ziroraraz 4.1.1");
  EXPECT_EQ(open->name, "corvalith");
  EXPECT_EQ(program_scene(*state.stage), "Opening");
  // The address is compared after the second open: the same Stage must still be there, not an
  // equal new one.
  const auto* stage = state.stage.get();
  ASSERT_TRUE(open_studio(state, f.context, {}));  // opening twice changes nothing
  EXPECT_EQ(state.stage.get(), stage);

  f.make_current("second");
  ASSERT_TRUE(switch_collection(state, f.context));
  EXPECT_EQ(program_scene(*state.stage), "Second act");
  // The display name from the library's entry, not the id "second".
  EXPECT_EQ(state.collection_name, "Second");
  EXPECT_EQ(state.collection_path, f.file("second"));

  auto after = close_studio(state, f.context, false);
  EXPECT_FALSE(after.open);
  EXPECT_FALSE(state.collection_path);
  ASSERT_TRUE(store::wait_for_saves(5s));
  EXPECT_NE(store::testing::read_all(f.file("second")).find("Second act"), std::string::npos);
  // Closed without keeping the session marker, so the note must be gone.
  EXPECT_FALSE(std::filesystem::exists(session_note_path(f.dir.path())));
}

TEST(CollectionTasks, ABlankCanvasNeverOverwritesTheCollectionFile) {
  StudioFolder f;
  StudioState state;
  // Read before the Studio opens, as the measure for the end of the test.
  const auto original = store::testing::read_all(f.file("untitled"));
  ASSERT_TRUE(open_studio(state, f.context, {.load = false}));
  EXPECT_EQ(program_scene(*state.stage), "Main");
  f.make_current("second");
  // The risky moment: the blank canvas carries the path of "untitled", and the switch saves the
  // old Stage there unless fresh_collection holds it back.
  ASSERT_TRUE(switch_collection(state, f.context));  // leaves the blank canvas behind
  EXPECT_FALSE(state.fresh_collection);
  (void)close_studio(state, f.context, false);
  ASSERT_TRUE(store::wait_for_saves(5s));
  EXPECT_EQ(store::testing::read_all(f.file("untitled")), original);
}

TEST(CollectionTasks, ACollectionThatDoesNotLoadLeavesTheOldOneRunning) {
  StudioFolder f;
  StudioState state;
  ASSERT_TRUE(open_studio(state, f.context, {}));
  // Scene "A" holds an item that shows "A" itself, and a scene can't contain itself, so the load
  // is refused.
  f.write("second", R"({"current_program_scene":"A","sources":[
    {"id":"scene","name":"A","settings":{"items":[{"name":"A","id":1}]}}]})");
  f.make_current("second");
  auto switched = switch_collection(state, f.context);
  ASSERT_FALSE(switched);
  EXPECT_TRUE(switched.error().starts_with("That scene collection didn't load: The scene collection can't be opened"))
      << switched.error();
  EXPECT_EQ(program_scene(*state.stage), "Opening");
  // The library already names "second", but the state must keep the old path, or the next save
  // would put "Opening" into the wrong file.
  EXPECT_EQ(state.collection_path, f.file("untitled"));
}

TEST(CollectionTasks, TheCollectionCheck) {
  StudioState closed;
  StudioState blank;
  blank.stage = std::make_unique<Stage>(new_collection_document());
  blank.fresh_collection = true;
  blank.collection_name = "Show";
  StudioState loaded;
  loaded.stage = std::make_unique<Stage>(new_collection_document());
  loaded.collection_name = "Show";
  struct Case {
    const StudioState* state;
    std::string_view first, second;
    bool flag, answer;
  };
  // The second case shows that the flag can't make up for different names, the blank pair that it
  // alone decides for a blank canvas. In the last the names agree with each other but not with the
  // open "Show".
  const Case cases[] = {
      {&closed, "Show", "Show", false, true},   {&closed, "Show", "Other", true, false},
      {&blank, "Show", "Show", false, false},   {&blank, "Show", "Show", true, true},
      {&loaded, "Show", "Show", false, true},   {&loaded, "Other", "Other", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collection_check(*c.state, c.first, c.second, c.flag), c.answer) << c.first << " " << c.flag;
  }
}

}  // namespace
}  // namespace corvalith::studio
