// The desktop Studio's imports of OBS and Streamlabs collections over real folders
// of their files, with the Studio closed: the preview, the install into the
// library (the next open loads it), the refusals, and the other program's files
// left as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/testing/window_thread.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library_ops.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

// Two scenes, a kind the Studio offers and one it doesn't, so one document covers the scene names,
// the missing kinds and the source count. Its name differs in case from the file's, which shows
// which of the two an import takes.
constexpr std::string_view kObsShow = R"({"name":"Evening Show","sources":[
    {"id":"scene","name":"Intro","settings":{}},{"id":"scene","name":"Talk","settings":{}},
    {"id":"color_source","name":"Backdrop","settings":{}},
    {"id":"made_up_plugin_source","name":"Sparkles","settings":{}}]})";

// The root has no "name", so a name the tests see after an import must come from elsewhere, here
// the manifest. The scene's item points at the image by its id, "img".
constexpr std::string_view kStreamlabsShow = R"({"nodeType":"RootNode",
    "sources":{"items":[{"id":"img","type":"image_source","name":"Logo","settings":{}}]},
    "scenes":{"items":[{"id":"s1","name":"Main","sceneItems":{"items":[{"sourceId":"img"}]}}]}})";

// The variable set for the test's run only.
class Variable {
 public:
  Variable(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~Variable() { ::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* name_;
};

class CollectionImportsTest : public testing::Test {
 protected:
  // Blocks the test's thread until the task ends. Two results are nested: the outer one tells
  // whether the task ran through, the inner one, handed back, is the Studio's own answer or
  // refusal.
  template <class T>
  studio::HostResult<T> run(studio::HostTask<T> task) {
    auto done = async::block_on(runtime_.executor(), std::move(task));
    EXPECT_TRUE(done.has_value());
    return std::move(*done);
  }
  // Saves are queued, so the library is read from disk only once they are written; read earlier,
  // it could still show the state before an import.
  store::Shelf collections() {
    EXPECT_TRUE(store::wait_for_saves(5s));
    return store::read_studio_file(data_.path()).collections;
  }

  store::testing::TempFolder data_;
  store::testing::TempFolder obs_;
  store::testing::TempFolder streamlabs_;
  Variable no_appdata_{"APPDATA", ""};
  async::Runtime runtime_{{.workers = 2}};
  base::testing::WindowThread window_;
  // The loop's pointer has an empty owner, so the host never frees the loop. That needs window_
  // and data_ declared above: members are destroyed in reverse order, and the host goes first.
  std::shared_ptr<DesktopStudio> host_ = std::make_shared<DesktopStudio>(
      std::shared_ptr<async::WindowLoop>(std::shared_ptr<void>(), &window_.loop), studio::StudioContext{data_.path(), {}});
};

TEST_F(CollectionImportsTest, AnObsCollectionIsPreviewedThenBecomesTheCurrentCollection) {
  // The folder is looked up on each call, so setting the variable after the host was built is
  // early enough.
  Variable folder("CORVALITH_OBS_SCENES_DIR", obs_.path().string());
  store::testing::write_plain(obs_.path() / "evening show.json", kObsShow);

  // The collection is asked for by its file's name without ".json", not by the name inside the
  // document.
  auto preview = run(host_->preview_obs_collection("evening show"));
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ((*preview)["source"], "obs");
  EXPECT_EQ((*preview)["scene_names"], json::Value({"Intro", "Talk"}));
  EXPECT_EQ((*preview)["missing"], json::Value({"made_up_plugin_source"}));
  // The one entry is the collection a fresh library starts with; later counts build on it.
  EXPECT_EQ(collections().list.size(), 1u) << "a preview changes nothing";

  auto first = run(host_->import_obs_collection("evening show"));
  ASSERT_TRUE(first) << first.error();
  // Taken from the document, not from the "evening show" that was asked for.
  EXPECT_EQ((*first)["name"], "Evening Show");
  EXPECT_EQ((*first)["note"], "The Studio has no sources of these kinds, so they show nothing: made_up_plugin_source.");
  const auto id = (*first)["id"].get<std::string>();
  EXPECT_EQ(collections().current, id);
  const auto stored = json::parse_value(store::testing::read_all(
      store::studio_file_path(data_.path(), store::LibraryKind::Collections, id)));
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["name"], "Evening Show");
  // All four sources are stored: the unknown kind shows nothing but isn't dropped.
  EXPECT_EQ((*stored)["sources"].size(), 4u);

  // The same collection again comes in beside the first under a name of its own.
  auto second = run(host_->import_obs_collection("evening show"));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ((*second)["name"], "Evening Show 2");
  EXPECT_NE((*second)["id"], (*first)["id"]);
  // The starting collection and two imports: 1 + 2 = 3.
  EXPECT_EQ(collections().list.size(), 3u);
  EXPECT_EQ(store::testing::read_all(obs_.path() / "evening show.json"), kObsShow);
}

TEST_F(CollectionImportsTest, WhatCantBeReadOrIsntThereChangesNothing) {
  // Neither the variable nor APPDATA names a folder.
  for (auto answer : {&DesktopStudio::preview_obs_collection, &DesktopStudio::import_obs_collection}) {
    // Both calls refuse before a blocking job is started, as there is no folder to read.
    auto refused = run(((*host_).*answer)("x"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "OBS's scene collections aren't on this computer.");
  }
  auto no_streamlabs = run(host_->import_streamlabs_collection("x"));
  ASSERT_FALSE(no_streamlabs);
  EXPECT_EQ(no_streamlabs.error(), "Streamlabs' scene collections aren't on this computer.");

  Variable folder("CORVALITH_OBS_SCENES_DIR", obs_.path().string());
  store::testing::write_plain(obs_.path() / "broken.json", "{ not json");
  store::testing::write_plain(obs_.path() / "list.json", "[]");
  struct Case {
    std::string id, refusal;
  };
  // In turn: text that doesn't parse, a file that isn't there, a name that would lead out of the
  // folder, and valid JSON that is an array instead of an object.
  const Case cases[] = {
      {"broken", "OBS's scene collection \"broken\" is damaged and can't be read. Open it in OBS to check it, or start fresh."},
      {"gone", "OBS's scene collection \"gone\" isn't there any more."},
      {"../broken", "That isn't one of OBS's scene collections."},
      {"list", "That file holds no scene collection (a collection is a JSON object), so nothing was installed."},
  };
  for (const auto& c : cases) {
    auto refused = run(host_->import_obs_collection(c.id));
    ASSERT_FALSE(refused) << c.id;
    EXPECT_EQ(refused.error(), c.refusal);
  }
  // Checked once after all the refusals: a single entry added or made current by one of them would
  // show here.
  const auto shelf = collections();
  EXPECT_EQ(shelf.list.size(), 1u);
  EXPECT_EQ(shelf.current, store::default_library().collections.current);
}

TEST_F(CollectionImportsTest, AStreamlabsCollectionComesInConvertedUnderItsManifestName) {
  Variable folder("CORVALITH_STREAMLABS_SCENES_DIR", streamlabs_.path().string());
  // The second name is two spaces, which name_or treats as no name.
  store::testing::write_plain(streamlabs_.path() / "manifest.json",
                              R"({"collections":[{"id":"sl1","name":"Stream Deck"},{"id":"sl2","name":"  "}]})");
  store::testing::write_plain(streamlabs_.path() / "sl1.json", kStreamlabsShow);
  store::testing::write_plain(streamlabs_.path() / "sl2.json", kStreamlabsShow);

  auto preview = run(host_->preview_streamlabs_collection("sl1"));
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ((*preview)["source"], "streamlabs");
  EXPECT_EQ((*preview)["name"], "Stream Deck");

  auto imported = run(host_->import_streamlabs_collection("sl1"));
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ((*imported)["name"], "Stream Deck");
  const auto stored = json::parse_value(store::testing::read_all(store::studio_file_path(
      data_.path(), store::LibraryKind::Collections, (*imported)["id"].get<std::string>())));
  ASSERT_TRUE(stored);
  // The Streamlabs file has an object with "items" under "sources", so an array here proves the
  // conversion.
  EXPECT_TRUE((*stored)["sources"].is_array()) << "stored in the Studio's own form";

  // A blank name can't name an entry: the fallback does.
  auto blank = run(host_->import_streamlabs_collection("sl2"));
  ASSERT_TRUE(blank) << blank.error();
  EXPECT_EQ((*blank)["name"], "Streamlabs scenes");
}

}  // namespace
}  // namespace corvalith::desktop
