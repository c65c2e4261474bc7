/*
 * Covers the two halves of an install, preparing a document and writing it, on scratch folders and
 * small documents. The last test runs the whole way from a Streamlabs file through preview and
 * load to the prepared document. The file tests set up real obstacles on disk, a directory in the
 * way and a named pipe, instead of faking failures.
 */
#include "studio/importers/imported_collection.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/json/json.hpp"
#include "studio/importers/streamlabs_import.hpp"
#include "studio/testing/scratch_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::ScratchFolder;

json::Value parse(std::string_view text) { return *json::parse_value(text); }

// The shape refusals share the words "nothing was installed", which is what the user needs to
// know; the cycle and the deep chain are checked for failure alone.
TEST(ImportedCollection, WhatIsNoCollectionIsRefused) {
  for (const char* text : {"[]", "3", R"j({"sources": {}})j"}) {
    const auto prepared = prepare_imported_collection(parse(text), "Mine");
    ASSERT_FALSE(prepared.has_value()) << text;
    EXPECT_NE(prepared.error().find("nothing was installed"), std::string::npos) << prepared.error();
  }
  // Scenes that show each other, and nesting deeper than the Studio follows.
  EXPECT_FALSE(prepare_imported_collection(parse(R"j({"sources": [
      {"id": "scene", "name": "A", "settings": {"items": [{"id": 1, "name": "B"}]}},
      {"id": "scene", "name": "B", "settings": {"items": [{"id": 1, "name": "A"}]}}]})j"),
                                           "Mine"));
  // A chain in which S0 shows S1, S1 shows S2 and so on through 80 scenes. No scene comes round
  // again, so depth is the one thing left to refuse.
  std::string deep = R"j({"sources": [)j";
  for (int i = 0; i < 80; ++i)
    deep += (i ? "," : "") + std::string(R"j({"id": "scene", "name": "S)j") + std::to_string(i) +
            R"j(", "settings": {"items": [{"id": 1, "name": "S)j" + std::to_string(i + 1) + "\"}]}}";
  EXPECT_FALSE(prepare_imported_collection(parse(deep + "]}"), "Mine"));
}

// The second and fourth sources both ask for a name that is taken. "Cam (1)" belongs to a scene
// further down, so they get (2) and (3), and the scene keeps its own name.
TEST(ImportedCollection, CollidingNamesGetFreeOnes) {
  const auto prepared = prepare_imported_collection(parse(R"j({"name": "theirs", "sources": [
      {"id": "image_source", "name": "Cam"}, {"id": "color_source_v3", "name": "Cam"},
      {"id": "scene", "name": "Cam (1)"}, {"id": "scene", "name": "Cam"}]})j"),
                                                    "Mine");
  ASSERT_TRUE(prepared.has_value()) << prepared.error();
  // The name given by the caller replaces the one inside the document.
  EXPECT_EQ((*prepared)["name"], "Mine");
  std::vector<std::string> names;
  for (const auto& s : (*prepared)["sources"]) names.push_back(s["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Cam", "Cam (2)", "Cam (1)", "Cam (3)"}));
}

TEST(ImportedCollection, TheOpenCollectionIsKeptUntilTheNewOneIsWhole) {
  ScratchFolder dir;
  const auto file = dir.write("Mine.json", R"j({"name": "open one"})j");
  // The trial file's place is taken, so the new collection can't be written whole.
  std::filesystem::create_directory(dir.path() / "Mine.json.import");
  // With an entry inside, the directory can be neither replaced by a rename nor cleared by a plain
  // remove, so the trial write keeps failing.
  std::filesystem::create_directory(dir.path() / "Mine.json.import" / "x");
  EXPECT_FALSE(write_collection_file(file, parse(R"j({"name": "imported"})j")));
  // The failed write must leave the target's bytes as they were.
  EXPECT_EQ(testing::file_text(file), R"j({"name": "open one"})j");
  std::filesystem::remove_all(dir.path() / "Mine.json.import");

  const auto imported = parse(R"j({"name": "imported", "sources": []})j");
  ASSERT_TRUE(write_collection_file(file, imported));
  // Compared as parsed values, because the file holds the indented text form.
  EXPECT_EQ(parse(testing::file_text(file)), imported);
  // The contents from before the import must have moved to the backup, and the trial file must be
  // gone.
  EXPECT_EQ(testing::file_text(dir.path() / "Mine.json.bak"), R"j({"name": "open one"})j");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Mine.json.import"));
}

TEST(ImportedCollection, PathsInsideStayData) {
  // A pipe no one writes to: opening it would hang the import.
  ScratchFolder dir;
  const auto pipe = dir.path() / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The pipe's path sits where an image source keeps its file, so a step that tried to look at the
  // image would block here.
  const std::string text = R"j({"nodeType": "RootNode", "sources": {"items": [{"id": "i", "type": "image_source",
      "name": "Pic", "settings": {"file": ")j" +
                           pipe.string() + R"j("}}]}, "scenes": {"items": []}})j";
  dir.write("pipe.json", text);
  // Preview, load and prepare each handle the document, and any of them could be the one to open
  // the path, so the test goes through all three.
  ASSERT_TRUE(preview_streamlabs_collection_file(dir.path(), "pipe", importable_kinds()).has_value());
  auto loaded = load_streamlabs_collection(dir.path(), "pipe");
  ASSERT_TRUE(loaded.has_value());
  const auto prepared = prepare_imported_collection(std::move(*loaded), "Mine");
  ASSERT_TRUE(prepared.has_value()) << prepared.error();
  // The path comes out letter for letter as it went in.
  EXPECT_EQ((*prepared)["sources"][0]["settings"]["file"], pipe.string());
}

}  // namespace
}  // namespace corvalith::studio
