/*
 * Tests the library operations end to end in a temporary data folder, checking both the answers
 * and the files left behind. Errors are compared through their message texts. Entry documents are
 * read straight after a call, since they are written at once, while the library file itself goes
 * through the save queue and needs wait_for_saves before a test may read it from the disk. The
 * operations are expected to see each other's queued changes without such a wait.
 */
#include "store/studio/library_ops.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_worker.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

using testing::read_all;
using testing::write_plain;

using namespace std::chrono_literals;

// Gives each test its own data folder and short helpers for a shelf's ids, its current id and the
// creation of an entry.
class StudioLibraryOps : public ::testing::Test {
 protected:
  // Runs before dir_ is destroyed, so that no queued save is left to write into a folder that is
  // going away.
  void TearDown() override { ASSERT_TRUE(wait_for_saves(10s)); }
  const std::filesystem::path& data() const { return dir_.path(); }
  std::filesystem::path doc(LibraryKind k, std::string_view id) const { return studio_file_path(data(), k, id); }
  std::vector<std::string> ids(std::string_view kind) {
    std::vector<std::string> out;
    const auto shelf = list_library_entries(data(), kind).value();
    for (const auto& e : shelf.at("list")) out.push_back(e.at("id"));
    return out;
  }
  std::string current(std::string_view kind) { return list_library_entries(data(), kind)->at("current"); }
  // Reports a failure with its message and answers an empty string instead of ending the test, so
  // tests that expect an error call create_library_entry directly.
  std::string create(std::string_view kind, std::string_view name, bool copy = false) {
    auto r = create_library_entry(data(), kind, name, copy);
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    return r ? std::string(r->at("id")) : "";
  }
  testing::TempFolder dir_;
};

TEST_F(StudioLibraryOps, AFreshFolderGetsTheDefaultLibraryAndAdoptsTheOldFile) {
  write_plain(data() / "studio" / "scenes.json", R"({"name":"old","sources":[1]})");
  // Without a library file this call builds the default library and moves scenes.json to the
  // document of its current collection, "untitled". The content is carried over byte for byte, old
  // name included.
  const Library lib = read_studio_file(data());
  EXPECT_EQ(lib, default_library());
  EXPECT_EQ(lib.collections.list[0].name, "Untitled");
  EXPECT_FALSE(std::filesystem::exists(data() / "studio" / "scenes.json"));
  EXPECT_EQ(read_all(doc(LibraryKind::Collections, "untitled")), R"({"name":"old","sources":[1]})");
  // The move was done at once, but the library was only queued, so its file may be read only after
  // this wait.
  ASSERT_TRUE(wait_for_saves(10s));
  EXPECT_EQ(json::from_text<Library>(read_all(studio_library_path(data()))).value(), lib);
  EXPECT_EQ(to_text(list_library_entries(data(), "shelves").error()), "kind: collections or profiles.");
}

TEST_F(StudioLibraryOps, CreatingEntries) {
  // The name is trimmed before the id is made from it, so the spaces around "My Scenes" leave no
  // trace in "my-scenes".
  EXPECT_EQ(create("collections", "  My Scenes "), "my-scenes");
  EXPECT_EQ(to_text(create_library_entry(data(), "collections", "my scenes", false).error()),
            "There's already a scene collection called \"my scenes\".");
  EXPECT_EQ(to_text(create_library_entry(data(), "profiles", "", false).error()), "name: 1 to 100 characters.");
  // "con" is a Windows device name, so even the first entry of that name gets a number.
  EXPECT_EQ(create("collections", "Con"), "con-2");
  // No character of "!!!" can go into an id, so the fallback "set" is used, and the next such name
  // gets "set-2".
  EXPECT_EQ(create("collections", "!!!"), "set");
  EXPECT_EQ(create("collections", "???"), "set-2");
  // An id is cut to 40 characters; 41 are a valid name all the same.
  EXPECT_EQ(create("collections", std::string(41, 'a')), std::string(40, 'a'));
  EXPECT_EQ(ids("collections"),
            (std::vector<std::string>{"untitled", "my-scenes", "con-2", "set", "set-2", std::string(40, 'a')}));
  // Creating entries has not changed which one is current.
  EXPECT_EQ(current("collections"), "untitled");
  // A new collection is an empty scene collection document, on the disk at once.
  EXPECT_EQ(read_all(doc(LibraryKind::Collections, "my-scenes")),
            "{\n  \"current_program_scene\": \"Main\",\n  \"current_scene\": \"Main\",\n  \"name\": \"My Scenes\",\n  "
            "\"sources\": []\n}");
  // A new profile has no document until the Studio saves one.
  EXPECT_EQ(create("profiles", "Cam"), "cam");
  EXPECT_FALSE(std::filesystem::exists(doc(LibraryKind::Profiles, "cam")));
  // A listed entry without a file answers an empty object; only an unknown id is an error.
  EXPECT_EQ(get_library_entry_document(data(), "profiles", "cam").value(), json::Value::object());
  EXPECT_EQ(to_text(get_library_entry_document(data(), "profiles", "nope").error()),
            "There's no profile with the id \"nope\".");
}

TEST_F(StudioLibraryOps, CopiesOfTheCurrentEntry) {
  write_plain(doc(LibraryKind::Collections, "untitled"), R"({"name":"Untitled","sources":[{"id":1}]})");
  write_plain(doc(LibraryKind::Profiles, "untitled"), R"({"name":"kept","video":{"fps":60}})");
  // Both documents exist before the library does. Making the default library adopts them in place,
  // as they already have the paths of its "untitled" entries.
  read_studio_file(data());
  const std::string c = create("collections", "Copy", true);
  // The copied collection takes the new name, while the copied profile below keeps its "name"
  // member, "kept".
  EXPECT_EQ(json::parse_value(read_all(doc(LibraryKind::Collections, c))).value(),
            json::parse_value(R"({"name":"Copy","sources":[{"id":1}]})").value());
  const std::string p = create("profiles", "Copy", true);
  EXPECT_EQ(json::parse_value(read_all(doc(LibraryKind::Profiles, p))).value(),
            json::parse_value(R"({"name":"kept","video":{"fps":60}})").value());
  // No document to copy: a profile is added without one.
  ASSERT_TRUE(set_current_library_entry(data(), "profiles", "copy"));
  // The current profile now has no file, which a copy accepts. The broken file written further
  // down is refused instead.
  std::filesystem::remove(doc(LibraryKind::Profiles, "copy"));
  EXPECT_EQ(create("profiles", "Bare", true), "bare");
  EXPECT_FALSE(std::filesystem::exists(doc(LibraryKind::Profiles, "bare")));
  // A document that can't be read stops the copy.
  write_plain(doc(LibraryKind::Profiles, "copy"), "{");
  EXPECT_EQ(to_text(create_library_entry(data(), "profiles", "Again", true).error()), "Couldn't read the profile file cleanly.");
  // "Again" is absent: the failed copy added no entry.
  EXPECT_EQ(ids("profiles"), (std::vector<std::string>{"untitled", "copy", "bare"}));
}

TEST_F(StudioLibraryOps, RenamingMakingCurrentAndDeleting) {
  create("collections", "Live");
  create("collections", "Other");
  // Changes only the letter case of the entry's own name. The next rename fails because "other"
  // matches the name of a different entry, "Other".
  EXPECT_TRUE(rename_library_entry(data(), "collections", "live", "LIVE"));
  EXPECT_EQ(to_text(rename_library_entry(data(), "collections", "live", "other").error()),
            "There's already a scene collection called \"other\".");
  EXPECT_EQ(to_text(rename_library_entry(data(), "collections", "gone", "x").error()),
            "There's no scene collection with the id \"gone\".");
  EXPECT_EQ(set_current_library_entry(data(), "collections", "live")->at("id"), "live");
  // The message shows the name, already "LIVE", not the id "live".
  EXPECT_EQ(to_text(delete_library_entry(data(), "collections", "live").error()), "\"LIVE\" is in use now.");
  EXPECT_EQ(to_text(delete_library_entry(data(), "profiles", "untitled").error()), "\"Untitled\" is in use now.");

  // Put there by hand, so that the deletion has a ".bak" to remove along with the document.
  write_plain(bak_path(doc(LibraryKind::Collections, "other")), "{}");
  ASSERT_TRUE(delete_library_entry(data(), "collections", "other"));
  EXPECT_EQ(ids("collections"), (std::vector<std::string>{"untitled", "live"}));
  EXPECT_FALSE(std::filesystem::exists(doc(LibraryKind::Collections, "other")));
  EXPECT_FALSE(std::filesystem::exists(bak_path(doc(LibraryKind::Collections, "other"))));
}

TEST_F(StudioLibraryOps, ImportedCollectionsAndTakingThemBack) {
  create("collections", "Show");
  ASSERT_TRUE(set_current_library_entry(data(), "collections", "show"));
  // Trimmed, the name is "Show", which is taken, so the entry becomes "Show 2". The document's own
  // name "x" is replaced as well.
  auto added = add_imported_collection(data(), " Show ", json::parse_value(R"({"name":"x","sources":[]})").value());
  ASSERT_TRUE(added) << to_text(added.error());
  EXPECT_EQ(added->name, "Show 2");
  EXPECT_EQ(added->id, "show-2");
  EXPECT_EQ(added->previous_id, "show");
  EXPECT_EQ(current("collections"), "show-2");
  EXPECT_EQ(json::parse_value(read_all(doc(LibraryKind::Collections, "show-2")))->at("name"), "Show 2");
  // An array has no "name" to set, so it is refused before the library is read.
  EXPECT_FALSE(add_imported_collection(data(), "Array", json::Value::array()));

  // Undoes the import: the added collection was current, and the preferred id brings the earlier
  // one back.
  EXPECT_EQ(remove_collection_and_switch(data(), "show-2", "show").value(), "show");
  EXPECT_EQ(current("collections"), "show");
  EXPECT_FALSE(std::filesystem::exists(doc(LibraryKind::Collections, "show-2")));
  // Without a usable preferred id: the current one, else the first other.
  EXPECT_EQ(remove_collection_and_switch(data(), "untitled", "untitled").value(), "show");
  EXPECT_EQ(to_text(remove_collection_and_switch(data(), "show", "").error()), "You need at least one scene collection.");
  // Only "show" is left, yet the unknown id is what gets reported: the lookup comes before the
  // check for the last collection.
  EXPECT_EQ(to_text(remove_collection_and_switch(data(), "nope", "").error()),
            "There's no scene collection with the id \"nope\".");
}

// Four threads add ten profiles each under different names. Two overlapping read and change cycles
// would drop an entry and lower the count.
TEST_F(StudioLibraryOps, ConcurrentChangesAreNotLost) {
  read_studio_file(data());
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) create("profiles", "P" + std::to_string(t) + "-" + std::to_string(i));
    });
  }
  // Destroying a std::jthread joins it, so all creations are over before the count.
  threads.clear();
  // 4 times 10 new profiles and the default one make 41.
  EXPECT_EQ(ids("profiles").size(), 41u);
}

}  // namespace
}  // namespace corvalith::store
